#include "text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vendra_shell {

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  const auto* s = reinterpret_cast<const std::uint8_t*>(line.data());
  const auto length = static_cast<std::int32_t>(line.size());
  std::int32_t i = 0;
  std::int32_t word_start = -1;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    const bool blank = c >= 0 && u_isUWhiteSpace(c);
    if (blank && word_start >= 0) {
      words.emplace_back(line.substr(word_start, start - word_start));
      word_start = -1;
    } else if (!blank && word_start < 0) {
      word_start = start;
    }
  }
  if (word_start >= 0) words.emplace_back(line.substr(word_start));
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
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t count = char_count(text);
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
