#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vendra_shell {

// A line being edited: UTF-8 text and the cursor as a byte offset into it,
// at a character boundary.
struct EditedLine {
  std::string text{};
  std::size_t cursor = 0;
  bool operator==(const EditedLine&) const = default;
};

// What Tab at the cursor works on: the command word, or the place text after
// `from`, `to` or `loc`.
struct TabTarget {
  enum class Kind { kNothing, kCommandWord, kPlace };
  Kind kind = Kind::kNothing;
  std::size_t begin = 0;  // where the text that a completion replaces starts
  // The command word so far, or the place text to search for: the words up
  // to the cursor joined with single spaces, as the commands send them.
  std::string text{};
  bool operator==(const TabTarget&) const = default;
};

TabTarget tab_target(const EditedLine& line);

// What one Tab does.
struct TabResult {
  std::optional<EditedLine> line{};  // the line after Tab; nothing when it stays
  // Shown below the line, every row ending in a line feed; the prompt and
  // the line are drawn again after it.
  std::string listing{};
  bool beep = false;
  bool operator==(const TabResult&) const = default;
};

// At most this many candidates are listed; a last row says how many more.
inline constexpr std::size_t kMostListed = 20;

// One Tab on the line. For a command word the candidates are the command
// table's words, of which those beginning with the word count; for a place
// they are the names of the stops found, in the planner's order. One
// candidate replaces the text before the cursor (a command word with a space
// after it); several fill in their longest common prefix where it is longer
// than the text, or else beep, and list themselves when `again` (this Tab
// follows one that left the line so); none beeps.
TabResult complete_tab(const EditedLine& line, std::span<const std::string> candidates, bool again);

}  // namespace vendra_shell
