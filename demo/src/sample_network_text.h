#pragma once

#include <string>
#include <string_view>

namespace demo {

// ASCII letters in lower case; every other byte, letters beyond ASCII
// included, as it is.
std::string ascii_folded(std::string_view text);

// The text with &, <, >, " and ' written as entity references: safe in
// attribute values and element content alike.
std::string xml_escaped(std::string_view text);

// ` name="value"`, the value escaped.
std::string xml_attribute(std::string_view name, std::string_view value);

// A JSON string, quotes included, with quotes, backslashes and control
// characters escaped.
std::string json_string(std::string_view text);

}  // namespace demo
