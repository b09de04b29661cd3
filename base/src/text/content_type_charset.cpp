/*
 * Finds the charset parameter of a Content-Type value, or nothing when the value does not start
 * with a valid type and subtype. One Cursor moves forward over the trimmed text, first past the
 * type and subtype, then over one parameter per turn of the loop. Parameter names match in either
 * ASCII case; the value keeps its case and is not checked against known encodings.
 */
#include "content_type_charset.h"

#include <cstddef>

namespace base {
namespace {

bool is_http_white_space(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

// Tab, visible ASCII and every byte from 0x80 up (the header's bytes taken
// as Latin-1).
bool is_quoted_string_text(std::string_view text) {
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and fail the
    // test against 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte == 0x7F)) return false;
  }
  return true;
}

std::string_view trim_trailing_white_space(std::string_view text) {
  while (!text.empty() && is_http_white_space(text.back())) text.remove_suffix(1);
  return text;
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool at_end() const { return position_ >= text_.size(); }
  char peek() const { return text_[position_]; }
  void advance() { ++position_; }

  // Takes characters up to (not including) any of `stops`.
  std::string_view take_until(std::string_view stops) {
    const std::size_t start = position_;
    while (!at_end() && stops.find(peek()) == std::string_view::npos) ++position_;
    return text_.substr(start, position_ - start);
  }

  void skip_white_space() {
    while (!at_end() && is_http_white_space(peek())) ++position_;
  }

  // At a double quote: the quoted text with its backslash escapes resolved;
  // an unterminated string runs to the end.
  std::string take_quoted_string() {
    std::string value;
    advance();
    while (true) {
      value.append(take_until("\"\\"));
      if (at_end()) break;
      const char quote_or_backslash = peek();
      advance();
      if (quote_or_backslash == '"') break;
      if (at_end()) {
        // A backslash that ends the text escapes nothing and is kept.
        value.push_back('\\');
        break;
      }
      value.push_back(peek());
      advance();
    }
    return value;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::optional<std::string> content_type_charset(std::string_view content_type) {
  while (!content_type.empty() && is_http_white_space(content_type.front())) {
    content_type.remove_prefix(1);
  }
  Cursor cursor(trim_trailing_white_space(content_type));

  // Without a "/" the cursor is already at the end here, so "text" alone is rejected.
  if (!is_token(cursor.take_until("/")) || cursor.at_end()) return std::nullopt;
  cursor.advance();
  if (!is_token(trim_trailing_white_space(cursor.take_until(";")))) return std::nullopt;

  std::optional<std::string> charset;
  // Each turn starts on a ";": take_until stops there without passing it, and the turn steps over
  // it first.
  while (!cursor.at_end()) {
    cursor.advance();  // the ";"
    cursor.skip_white_space();
    const std::string name = ascii_lower(cursor.take_until(";="));
    if (!cursor.at_end()) {
      if (cursor.peek() == ';') continue;
      cursor.advance();  // the "="
    }
    if (cursor.at_end()) break;
    std::string value;
    if (cursor.peek() == '"') {
      value = cursor.take_quoted_string();
      // Whatever follows the closing quote is dropped: charset="utf-8"x gives utf-8.
      cursor.take_until(";");
    } else {
      value = std::string(trim_trailing_white_space(cursor.take_until(";")));
      // An empty bare value is skipped, so a later charset can still count; an empty quoted one
      // reaches the test below and is taken.
      if (value.empty()) continue;
    }
    // The first acceptable value wins: a/b;charset=x;charset=y gives x.
    if (name == "charset" && !charset && is_quoted_string_text(value)) charset = std::move(value);
  }
  return charset;
}

}  // namespace base
