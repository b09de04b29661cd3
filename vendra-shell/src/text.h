#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendra_shell {

// The words of a line: split at runs of Unicode white space (the White_Space
// property), none empty. The text must be valid UTF-8.
std::vector<std::string> split_words(std::string_view line);

// Words joined with single spaces; the empty text for no words.
std::string join_words(std::span<const std::string> words);

// Unicode scalar values in valid UTF-8.
std::size_t char_count(std::string_view text);

// Spaces before (left) or after (right) the text until it has `width`
// characters; a longer text is kept whole.
std::string pad_left(std::string_view text, std::size_t width);
std::string pad_right(std::string_view text, std::size_t width);

}  // namespace vendra_shell
