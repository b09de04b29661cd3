/*
 * Decodes Big5 byte by byte, so a character may be split between pieces: step() holds a leading
 * byte in leading_ until the next byte arrives, and finish() settles one still held at the end. A
 * pair becomes a pointer, sought first among those with two code points, then in the index.
 */
#include "index_code_point.h"
#include "stream_decoders.h"

namespace base {
namespace {

// The pointers that stand for two code points, a letter and a combining mark,
// which an index of single code points cannot hold.
struct TwoCodePoints {
  std::uint32_t pointer;
  char32_t first;
  char32_t second;
};
constexpr TwoCodePoints kTwoCodePoints[] = {
    {1133, 0x00CA, 0x0304},
    {1135, 0x00CA, 0x030C},
    {1164, 0x00EA, 0x0304},
    {1166, 0x00EA, 0x030C},
};

}  // namespace

// Also gives 0 for the pointers in kTwoCodePoints, so a caller has to look for those first, as
// step() does.
char32_t Big5Decoder::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (leading < 0x81 || leading > 0xFE) return 0;
  if ((trailing < 0x40 || trailing > 0x7E) && (trailing < 0xA1 || trailing > 0xFE)) return 0;
  // The two runs of trailing bytes are numbered without a gap: 0x7E gives 62, 0xA1 gives 63. So
  // 0x88 0x62 is 7 * 157 + 34 = 1133.
  const unsigned offset = trailing < 0x7F ? 0x40 : 0x62;
  const std::uint32_t pointer = (leading - 0x81) * 157 + (trailing - offset);
  for (const TwoCodePoints& pair : kTwoCodePoints) {
    if (pair.pointer == pointer) return 0;
  }
  return big5_code_point(pointer);
}

void Big5Decoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void Big5Decoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (leading_ != 0) {
    const unsigned char leading = leading_;
    leading_ = 0;
    if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE)) {
      const unsigned offset = byte < 0x7F ? 0x40 : 0x62;
      const std::uint32_t pointer = (leading - 0x81) * 157 + (byte - offset);
      for (const TwoCodePoints& pair : kTwoCodePoints) {
        if (pair.pointer == pointer) {
          out.put(pair.first);
          out.put(pair.second);
          return;
        }
      }
    }
    const char32_t code_point = pair_code_point(leading, byte);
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

bool Big5Decoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  return finish_after_leading(leading_, out);
}

}  // namespace base
