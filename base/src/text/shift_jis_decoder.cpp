/*
 * Supplies the Shift_JIS byte ranges and index lookup for LeadingByteDecoder, and instantiates it.
 */
#include "index_code_point.h"
#include "leading_byte_decoder.h"

namespace base {

bool ShiftJisRules::is_leading(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

char32_t ShiftJisRules::single(unsigned char byte) {
  if (byte <= 0x80) return byte;
  // Half-width katakana.
  if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 - 0xA1 + byte;
  return kReplacementCharacter;
}

char32_t ShiftJisRules::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (!is_leading(leading)) return 0;
  if ((trailing < 0x40 || trailing > 0x7E) && (trailing < 0x80 || trailing > 0xFC)) return 0;
  const unsigned offset = trailing < 0x7F ? 0x40 : 0x41;
  // Leading bytes skip 0xA0 to 0xDF, so 0x9F counts as 30 and 0xE0 as 31. With 188 trailing bytes
  // each, 0x82 0xA0 gives 188 + 95 = 283, U+3042.
  const unsigned leading_offset = leading < 0xA0 ? 0x81 : 0xC1;
  const std::uint32_t pointer = (leading - leading_offset) * 188 + trailing - offset;
  // The user-defined area, which Windows maps to private use.
  if (pointer >= 8836 && pointer <= 10715) return 0xE000 - 8836 + pointer;
  return jis0208_code_point(pointer);
}

template class LeadingByteDecoder<ShiftJisRules>;

}  // namespace base
