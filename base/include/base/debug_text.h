#pragma once

#include <string>
#include <string_view>

namespace base {

// Appends the one-line debug form of a UTF-8 text: in double quotes, with
// \" \\ \n \r \t \0 escaped, and \u{hex} for characters that cannot be printed
// and for combining marks.
void append_debug_text(std::string& out, std::string_view text);
std::string debug_text(std::string_view text);

}  // namespace base
