/*
 * Turns EUC-KR bytes into UTF-8 one at a time: a lead byte waits in leading_ until the next step
 * completes or rejects the pair.
 */
#include "index_code_point.h"
#include "stream_decoders.h"

namespace base {

char32_t EucKrDecoder::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (leading < 0x81 || leading > 0xFE || trailing < 0x41 || trailing > 0xFE) return 0;
  // Each lead byte owns a row of 190 entries: 0xB0 0xA1 gives 47 * 190 + 96 = 9026.
  return euc_kr_code_point((leading - 0x81) * 190 + (trailing - 0x41));
}

void EucKrDecoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void EucKrDecoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (leading_ != 0) {
    const char32_t code_point = pair_code_point(leading_, byte);
    // Cleared on either outcome, so that the next byte starts afresh.
    leading_ = 0;
    if (code_point != 0) {
      out.put(code_point);
    } else {
      reject_trail(byte, queue, out);
    }
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte >= 0x81 && byte <= 0xFE) {
    leading_ = byte;
  } else {
    out.error();
  }
}

bool EucKrDecoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  return finish_after_leading(leading_, out);
}

}  // namespace base
