/*
 * Decodes and encodes UTF-8 held whole in memory. Valid input is copied unchanged; otherwise
 * characters are read one at a time, with U+FFFD in place of each malformed part.
 */
#include "base/utf8.h"

#include "byte_queue.h"

namespace base {

// `bytes` must not be empty, as the lead is read unchecked. The returned length is at least 1,
// which keeps decode_utf8's loop moving.
Utf8Char next_utf8_char(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t needed = 0;
  char32_t code_point = 0;
  // The second byte's range is narrower after some leads: that rules out
  // overlong forms, surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (i >= bytes.size()) return {kReplacementCharacter, i};
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // The offending byte is left out of the length, so it is read afresh: E2 82 41 gives U+FFFD
    // with length 2, then "A".
    if (byte < low || byte > high) return {kReplacementCharacter, i};
    code_point = (code_point << 6) | (byte & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, needed + 1};
}

void append_utf8(std::string& out, char32_t code_point) {
  char bytes[4];
  out.append(bytes, encode_utf8(bytes, code_point));
}

std::string decode_utf8(std::string_view bytes) {
  // Valid text, by far the usual answer, is copied whole.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // Room for some growth: one malformed byte becomes the three of U+FFFD.
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Char c = next_utf8_char(bytes.substr(i));
    append_utf8(out, c.code_point);
    i += c.length;
  }
  return out;
}

}  // namespace base
