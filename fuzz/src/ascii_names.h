#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzz {

// The text (valid UTF-8) with each non-ASCII character but the two
// non-characters that are not Chars (U+FFFE, U+FFFF) as `z`: a difference
// that is left then is not a matter of which characters names may hold.
inline std::string ascii_names(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view c = text.substr(i, length);
    if (length == 1 || c == "\xEF\xBF\xBE" || c == "\xEF\xBF\xBF") {
      out += c;
    } else {
      out += 'z';
    }
    i += length;
  }
  return out;
}

}  // namespace fuzz
