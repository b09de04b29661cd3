#pragma once

#include <string>
#include <string_view>

namespace vendra_shell {

// UTF-8 to UTF-16; malformed UTF-8 becomes U+FFFD.
std::wstring to_utf16(std::string_view text);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view wide);

}  // namespace vendra_shell
