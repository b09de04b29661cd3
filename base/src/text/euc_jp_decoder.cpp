/*
 * Decodes EUC-JP one byte at a time, keeping a leading byte between calls so that a character may
 * be split across pieces. Two bytes select from JIS X 0208, 0x8E and a byte give half-width
 * katakana, and 0x8F announces two more bytes for JIS X 0212.
 */
#include "index_code_point.h"
#include "stateful_decoders.h"

namespace base {

char32_t EucJpDecoder::pair_code_point(unsigned char leading, unsigned char trailing) {
  // Half-width katakana; JIS X 0212's three bytes are not a pair.
  if (leading == 0x8E) return trailing >= 0xA1 && trailing <= 0xDF ? 0xFF61 - 0xA1 + trailing : 0;
  if (leading < 0xA1 || leading > 0xFE || trailing < 0xA1 || trailing > 0xFE) return 0;
  // Rows of 94: 0xA4 0xA2 gives 3 * 94 + 1 = 283, the hiragana U+3042.
  return jis0208_code_point((leading - 0xA1) * 94 + trailing - 0xA1);
}

void EucJpDecoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void EucJpDecoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  // Half-width katakana.
  if (leading_ == 0x8E && byte >= 0xA1 && byte <= 0xDF) {
    leading_ = 0;
    out.put(0xFF61 - 0xA1 + byte);
    return;
  }
  // JIS X 0212: the next two bytes are a character of it.
  if (leading_ == 0x8F && byte >= 0xA1 && byte <= 0xFE) {
    jis0212_ = true;
    // The second byte takes the place of 0x8F, so the third finishes an ordinary pair, with
    // jis0212_ choosing the index.
    leading_ = byte;
    return;
  }
  if (leading_ != 0) {
    const unsigned char leading = leading_;
    leading_ = 0;
    char32_t code_point = 0;
    if (leading >= 0xA1 && leading <= 0xFE && byte >= 0xA1 && byte <= 0xFE) {
      const std::uint32_t pointer = (leading - 0xA1) * 94 + byte - 0xA1;
      code_point = jis0212_ ? jis0212_code_point(pointer) : jis0208_code_point(pointer);
    }
    // Cleared whether or not a character was found, or the next pair would be looked up in JIS X
    // 0212.
    jis0212_ = false;
    put_pair(code_point, byte, queue, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE)) {
    leading_ = byte;
  } else {
    out.error();
  }
}

bool EucJpDecoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  return finish_after_leading(leading_, out);
}

}  // namespace base
