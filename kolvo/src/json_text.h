#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace kolvo {

bool is_json_space(char c);
std::string_view trim_json_space(std::string_view token);

enum class NumberSyntax { kInvalid, kInteger, kDecimal };
// Whether the token is a JSON number, and whether it has a fraction or exponent.
NumberSyntax number_syntax(std::string_view token);

// Whether the text, from the opening quote at its start, holds a string of the
// JSON grammar up to its closing quote: no control character, and every
// escape one of \" \\ \/ \b \f \n \r \t or \u with four hex digits, whatever
// code unit those name (a lone surrogate included).
bool starts_with_json_string(std::string_view text);

// 1-based line and column (in bytes) of a byte offset.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset);

// The first byte that does not belong to well-formed UTF-8; the size if none.
std::size_t invalid_utf8_offset(std::string_view text);
// The first control character inside a string, else the opening quote of a
// string left open at the end; the size if neither.
std::size_t string_fault_offset(std::string_view text);

struct BracketFault {
  std::size_t offset;
  const char* message;
};
// Why the brackets of a text do not balance: content after the root value
// closed, a closing bracket of the wrong kind, or the end reached inside.
BracketFault root_bracket_fault(std::string_view text);

}  // namespace kolvo
