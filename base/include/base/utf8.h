#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character read from the start of a UTF-8 text. A malformed sequence
// reads as U+FFFD and spans its maximal subpart (at least one byte), the way
// the Unicode Standard recommends and the WHATWG decoder does.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};

// `bytes` must not be empty.
Utf8Char next_utf8_char(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// True when `bytes` is well-formed UTF-8 (no surrogates, nothing above
// U+10FFFF, no overlong or truncated sequences).
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text, every malformed sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

}  // namespace base
