/*
 * Splits, joins, counts and pads UTF-8 text without using a locale. Splitting decodes whole
 * characters, since a blank such as U+3000 takes several bytes, while counting and padding only
 * tell lead bytes from continuation bytes. Widths are therefore in characters, neither bytes nor
 * screen columns.
 */
#include "text.h"

#include <cstddef>

#include "base/utf8.h"

namespace vendra_shell {
namespace {

// Unicode's White_Space characters. The list has been settled for years, and
// is short enough to stand here as it is.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // npos means that no word is open; any other value is the byte offset where the open word began.
  std::size_t word_start = std::string_view::npos;
  while (i < line.size()) {
    const std::size_t start = i;
    // A malformed sequence reads as U+FFFD, which is part of a word.
    const base::Utf8Char c = base::next_utf8_char(line.substr(i));
    i += c.length;
    const bool blank = is_white_space(c.code_point);
    if (blank && word_start != std::string_view::npos) {
      // The blank begins at start, so the word ends just before it: in "ab c" the blank is at 2
      // and the word is bytes 0 and 1.
      words.emplace_back(line.substr(word_start, start - word_start));
      word_start = std::string_view::npos;
    } else if (!blank && word_start == std::string_view::npos) {
      word_start = start;
    }
  }
  // The last word has no blank after it to close it.
  if (word_start != std::string_view::npos) words.emplace_back(line.substr(word_start));
  return words;
}

std::string join_words(std::span<const std::string> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9, and only C3 is
    // counted.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t count = char_count(text);
  // The subtraction is unsigned and would wrap for a text longer than width, hence the comparison
  // first.
  std::string out(count < width ? width - count : 0, ' ');
  out += text;
  return out;
}

std::string pad_right(std::string_view text, std::size_t width) {
  const std::size_t count = char_count(text);
  std::string out(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

}  // namespace vendra_shell
