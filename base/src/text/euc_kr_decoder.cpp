/*
 * Supplies the byte ranges and index lookup that turn LeadingByteDecoder into the EUC-KR decoder,
 * and instantiates it.
 */
#include "index_code_point.h"
#include "leading_byte_decoder.h"

namespace base {

bool EucKrRules::is_leading(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

char32_t EucKrRules::single(unsigned char byte) {
  return byte < 0x80 ? byte : kReplacementCharacter;
}

char32_t EucKrRules::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (!is_leading(leading) || trailing < 0x41 || trailing > 0xFE) return 0;
  // Each leading byte has 190 trailing bytes: 0xB0 0xA1 gives 47 * 190 + 96 = 9026, U+AC00.
  return euc_kr_code_point((leading - 0x81) * 190 + (trailing - 0x41));
}

template class LeadingByteDecoder<EucKrRules>;

}  // namespace base
