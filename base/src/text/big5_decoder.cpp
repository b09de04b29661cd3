#include "index_code_point.h"
#include "leading_byte_decoder.h"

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

// The pointer of two bytes, or -1 when the second cannot end a pair.
std::int32_t pointer_of(unsigned char leading, unsigned char trailing) {
  if ((trailing < 0x40 || trailing > 0x7E) && (trailing < 0xA1 || trailing > 0xFE)) return -1;
  const int offset = trailing < 0x7F ? 0x40 : 0x62;
  return (leading - 0x81) * 157 + (trailing - offset);
}

}  // namespace

bool Big5Rules::is_leading(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

char32_t Big5Rules::single(unsigned char byte) {
  return byte < 0x80 ? byte : kReplacementCharacter;
}

char32_t Big5Rules::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (!is_leading(leading)) return 0;
  const std::int32_t pointer = pointer_of(leading, trailing);
  return pointer < 0 ? 0 : big5_code_point(static_cast<std::uint32_t>(pointer));
}

bool Big5Rules::put_several(unsigned char leading, unsigned char trailing, Utf8Writer& out) {
  const std::int32_t pointer = pointer_of(leading, trailing);
  for (const TwoCodePoints& pair : kTwoCodePoints) {
    if (static_cast<std::int32_t>(pair.pointer) == pointer) {
      out.put(pair.first);
      out.put(pair.second);
      return true;
    }
  }
  return false;
}

template class LeadingByteDecoder<Big5Rules>;

}  // namespace base
