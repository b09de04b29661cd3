#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vendra::xml {

// NameStartChar and NameChar of XML 1.0, fifth edition (2.3).
bool is_name_start_char(char32_t c);
bool is_name_char(char32_t c);

// For each ASCII byte: kNameStart for a NameStartChar, kNameChar for the
// other NameChars; 0 for the rest and for every byte from 0x80, whose
// character is looked up whole.
inline constexpr std::uint8_t kNameStart = 1;
inline constexpr std::uint8_t kNameChar = 2;
extern const std::array<std::uint8_t, 256> kAsciiName;

}  // namespace vendra::xml

namespace vendra::xml {

// White space (S, 2.3).
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a processing instruction's target is "xml" in any case, which
// only the XML declaration may use (2.6).
constexpr bool is_reserved_target(const char* name, std::size_t size) {
  return size == 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
}

}  // namespace vendra::xml
