#include "base/debug_text.h"

#include <ostream>

#include "base/utf8.h"
#include "unicode_properties.h"

namespace base {
namespace {

// Characters shown as \u{...}: those that print as nothing or as something
// other than themselves, and combining marks, which would attach to the
// quote or the character before them.
bool needs_code_point_escape(char32_t code_point) {
  switch (general_category(code_point)) {
    case GeneralCategory::kCc:
    case GeneralCategory::kCf:
    case GeneralCategory::kCs:
    case GeneralCategory::kCo:
    case GeneralCategory::kCn:
    case GeneralCategory::kZl:
    case GeneralCategory::kZp:
      return true;
    case GeneralCategory::kZs:
      return code_point != U' ';
    default:
      return is_grapheme_extend(code_point);
  }
}

void append_code_point_escape(std::string& out, char32_t code_point) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\u{");
  int shift = 20;
  while (shift > 0 && (code_point >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(kHex[(code_point >> shift) & 0xF]);
  out.push_back('}');
}

void append_ascii(std::string& out, char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\0':
      out.append("\\0");
      return;
    default:
      if (c < 0x20 || c == 0x7F) {
        append_code_point_escape(out, static_cast<char32_t>(c));
      } else {
        out.push_back(c);
      }
  }
}

}  // namespace

void append_debug_text(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      append_ascii(out, text[i]);
      ++i;
      continue;
    }
    // A malformed sequence reads as U+FFFD, which prints as itself.
    const Utf8Char c = next_utf8_char(text.substr(i));
    if (needs_code_point_escape(c.code_point)) {
      append_code_point_escape(out, c.code_point);
    } else {
      append_utf8(out, c.code_point);
    }
    i += c.length;
  }
  out.push_back('"');
}

void DebugSink::flush() {
  if (stream_ == nullptr || text_.empty()) return;
  stream_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

std::string debug_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_text(out, text);
  return out;
}

}  // namespace base
