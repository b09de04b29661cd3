#pragma once

#include <cstddef>
#include <cstdint>

namespace vendra::xml {

// One character of UTF-8 text: its code point and its size in bytes. A
// size of 0 marks bytes that are no character (malformed, or a code point
// XML's Char leaves out); kUnfinished marks a sequence cut by the end of
// the bytes at hand, which more bytes may complete.
struct Utf8Char {
  static constexpr std::uint8_t kUnfinished = 0xFF;
  char32_t code = 0;
  std::uint8_t size = 0;
};

// Whether `c` is a Char of XML 1.0 (2.2). Surrogates are no code point of
// UTF-8 text, so they never get here.
constexpr bool is_xml_char(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c < 0xFFFE || (c > 0xFFFF && c <= 0x10FFFF);
}

// The character starting at the non-ASCII byte `p`, with `end` the end of
// the bytes at hand.
inline Utf8Char decode_non_ascii(const char* p, const char* end) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned lead = byte(0);
  std::size_t size = 0;
  char32_t code = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  const auto available = static_cast<std::size_t>(end - p);
  for (std::size_t i = 1; i < size; ++i) {
    if (i >= available) return {0, Utf8Char::kUnfinished};
    const unsigned next = byte(i);
    if (next < low || next > high) return {};
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (next & 0x3F);
  }
  if (!is_xml_char(code)) return {};
  return {code, static_cast<std::uint8_t>(size)};
}

// Appends `c` as UTF-8 to the room at `out`, which holds at least 4
// bytes; returns the size written.
inline std::size_t encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace vendra::xml
