/*
 * Decodes Shift_JIS to UTF-8 piece by piece. The first byte of a pair waits in leading_ until step
 * gets the second, so a pair may be split between pieces; finish reports an error for one still
 * waiting at the end.
 */
#include "index_code_point.h"
#include "stream_decoders.h"

namespace base {

char32_t ShiftJisDecoder::pair_code_point(unsigned char leading, unsigned char trailing) {
  if ((leading < 0x81 || leading > 0x9F) && (leading < 0xE0 || leading > 0xFC)) return 0;
  if ((trailing < 0x40 || trailing > 0x7E) && (trailing < 0x80 || trailing > 0xFC)) return 0;
  // No trailing byte is 0x7F, so those above it move down one and each leading byte covers 188
  // pointers without a gap: 0x82 0xA0 gives 1 * 188 + 95 = 283.
  const unsigned offset = trailing < 0x7F ? 0x40 : 0x41;
  const unsigned leading_offset = leading < 0xA0 ? 0x81 : 0xC1;
  const std::uint32_t pointer = (leading - leading_offset) * 188 + trailing - offset;
  // The user-defined area, which Windows maps to private use.
  if (pointer >= 8836 && pointer <= 10715) return 0xE000 - 8836 + pointer;
  return jis0208_code_point(pointer);
}

void ShiftJisDecoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void ShiftJisDecoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (leading_ != 0) {
    const char32_t code_point = pair_code_point(leading_, byte);
    leading_ = 0;
    if (code_point != 0) {
      out.put(code_point);
    } else {
      reject_trail(byte, queue, out);
    }
    return;
  }
  if (byte <= 0x80) {
    out.put(byte);
  } else if (byte >= 0xA1 && byte <= 0xDF) {
    // Half-width katakana.
    out.put(0xFF61 - 0xA1 + byte);
  } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
    leading_ = byte;
  } else {
    out.error();
  }
}

bool ShiftJisDecoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  return finish_after_leading(leading_, out);
}

}  // namespace base
