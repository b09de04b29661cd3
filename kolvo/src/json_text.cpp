/*
 * Checks raw JSON text byte by byte: whether a token or string follows the grammar, and where a
 * text first breaks in its UTF-8, its strings or its brackets. No function keeps state between
 * calls. Offsets count bytes from the start of the view passed in, and line_and_column turns one
 * into a place a message can show. The two scans that return a bare offset give the size of the
 * text when they find nothing.
 */
#include "json_text.h"

#include <cstdint>
#include <string>

namespace kolvo {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only the end is cut, so token.data() still points at the token's place in the text.
std::string_view trim_json_space(std::string_view token) {
  while (!token.empty() && is_json_space(token.back())) token.remove_suffix(1);
  return token;
}

NumberSyntax number_syntax(std::string_view token) {
  std::size_t i = 0;
  // Moves i past a run of digits and fails on an empty run, which is what refuses "1." and "1e+".
  const auto digits = [&] {
    const std::size_t first = i;
    while (i < token.size() && is_digit(token[i])) ++i;
    return i > first;
  };
  if (i < token.size() && token[i] == '-') ++i;
  // A leading zero stands alone: for "01" i stops at 1, and the length check at the end refuses
  // the token.
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (i >= token.size() || token[i] < '1' || token[i] > '9' || !digits()) {
    return NumberSyntax::kInvalid;
  }
  bool whole = true;
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return NumberSyntax::kInvalid;
    whole = false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return NumberSyntax::kInvalid;
    // The form decides, not the value: "1e3" is kDecimal.
    whole = false;
  }
  if (i != token.size()) return NumberSyntax::kInvalid;
  return whole ? NumberSyntax::kInteger : NumberSyntax::kDecimal;
}

bool starts_with_json_string(std::string_view text) {
  if (text.empty() || text.front() != '"') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return true;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and pass for
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c != '\\') continue;
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        break;
      case 'u':
        // i stands on the u, so four digits need at least five bytes from here.
        if (text.size() - i <= 4) return false;
        for (std::size_t k = 1; k <= 4; ++k) {
          if (!is_hex_digit(text[i + k])) return false;
        }
        // Stops on the last digit; the loop's ++i steps past it.
        i += 4;
        break;
      default:
        return false;
    }
  }
  return false;
}

std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return {line, offset - line_start + 1};
}

std::size_t invalid_utf8_offset(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only start overlong forms, so the overlong test below needs no case for
    // length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07u;
    } else {
      return i;
    }
    // A cut or broken sequence is reported at its lead byte, not at the byte that fails.
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return i;
      code_point = (code_point << 6) | (next & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below 0x800, so it is overlong; F4 90 80 80 gives 0x110000, past the
    // last code point.
    const bool overlong =
        (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (overlong || surrogate || code_point > 0x10FFFF) return i;
    i += length;
  }
  return text.size();
}

std::size_t string_fault_offset(std::string_view text) {
  bool in_string = false;
  bool escaped = false;
  std::size_t opened = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') {
        in_string = true;
        opened = i;
      }
      continue;
    }
    // Tested before the escape state, so a raw newline after a backslash is still a fault.
    if (static_cast<unsigned char>(c) < 0x20) return i;
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      in_string = false;
    }
  }
  return in_string ? opened : text.size();
}

// Expects a text already known not to balance: a balanced one also falls through to the "unclosed"
// result. Brackets inside strings are passed over.
BracketFault root_bracket_fault(std::string_view text) {
  std::string open;  // the closers still awaited, innermost last
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      open += c == '[' ? ']' : '}';
    } else if (c == ']' || c == '}') {
      if (open.empty()) return {i, "trailing characters"};
      // In "[1}" the awaited closer is `]`, so the fault is at offset 2.
      if (open.back() != c) return {i, c == ']' ? "unexpected `]`" : "unexpected `}`"};
      open.pop_back();
      if (open.empty()) {
        std::size_t next = i + 1;
        while (next < text.size() && is_json_space(text[next])) ++next;
        if (next < text.size()) return {next, "trailing characters"};
      }
    }
  }
  return {text.size(), "unclosed array or object"};
}

}  // namespace kolvo
