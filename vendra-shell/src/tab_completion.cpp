/*
 * Works out what a Tab means for a line and its cursor, without input or output of its own.
 * tab_target classifies the text before the cursor; complete_tab calls it again, narrows the
 * candidates and returns a new line, a listing or a beep. Text after the cursor never affects the
 * choice and is kept behind whatever is inserted.
 */
#include "vendra-shell/tab_completion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text.h"

namespace vendra_shell {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::array<std::string_view, 3> kPlaceCommands = {"from", "to", "loc"};

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whole characters only, so that a prefix never ends inside one.
std::string common_prefix(const std::vector<std::string>& names) {
  // Needs at least one name. For "é" (C3 A9) and "è" (C3 A8) one byte is the same, but the next is
  // a continuation byte, so the prefix steps back to 0.
  std::string_view common = names.front();
  for (const std::string& name : names) {
    std::size_t same = 0;
    while (same < common.size() && same < name.size() && common[same] == name[same]) ++same;
    while (same > 0 && same < common.size() && is_continuation(common[same])) --same;
    common = common.substr(0, same);
  }
  return std::string(common);
}

std::string listing(const std::vector<std::string>& names, bool one_row) {
  std::string out;
  const std::size_t shown = std::min(names.size(), kMostListed);
  for (std::size_t i = 0; i < shown; ++i) {
    out += names[i];
    // In one row, two spaces separate the names and the last one shown ends the line.
    out += one_row && i + 1 < shown ? "  " : "\n";
  }
  if (names.size() > shown) out += "… and " + std::to_string(names.size() - shown) + " more\n";
  return out;
}

EditedLine replaced(const EditedLine& line, std::size_t begin, std::string_view by) {
  std::string text = line.text.substr(0, begin);
  text += by;
  const std::size_t cursor = text.size();
  text += line.text.substr(line.cursor);
  return {.text = std::move(text), .cursor = cursor};
}

}  // namespace

TabTarget tab_target(const EditedLine& line) {
  const std::string_view before = std::string_view(line.text).substr(0, line.cursor);
  // A blank or empty line gives npos, which min turns into the end, so substr below stays in range
  // and the word is empty.
  const std::size_t word = std::min(before.find_first_not_of(kBlanks), before.size());
  const std::size_t word_end = before.find_first_of(kBlanks, word);
  // No blank after the word means the cursor is still in it. An empty word is a prefix of every
  // command.
  if (word_end == std::string_view::npos) {
    return {.kind = TabTarget::Kind::kCommandWord,
            .begin = word,
            .text = std::string(before.substr(word))};
  }
  const std::string_view command = before.substr(word, word_end - word);
  const std::size_t place = before.find_first_not_of(kBlanks, word_end);
  if (std::ranges::find(kPlaceCommands, command) == kPlaceCommands.end() ||
      place == std::string_view::npos) {
    return {};
  }
  return {.kind = TabTarget::Kind::kPlace,
          .begin = place,
          .text = join_words(split_words(before.substr(place)))};
}

TabResult complete_tab(const EditedLine& line, std::span<const std::string> candidates,
                       bool again) {
  const TabTarget target = tab_target(line);
  if (target.kind == TabTarget::Kind::kNothing) return {.beep = true};
  const bool command = target.kind == TabTarget::Kind::kCommandWord;
  std::vector<std::string> names;
  for (const std::string& candidate : candidates) {
    // Places are not filtered by prefix; the lookup's answers are taken as they are.
    if (command && !candidate.starts_with(target.text)) continue;
    // Stops of the same name cannot be told apart by it.
    if (std::ranges::find(names, candidate) == names.end()) names.push_back(candidate);
  }
  if (names.empty()) return {.beep = true};
  if (names.size() == 1) {
    return {.line = replaced(line, target.begin, command ? names.front() + " " : names.front())};
  }
  const std::string common = common_prefix(names);
  const std::string_view typed =
      std::string_view(line.text).substr(target.begin, line.cursor - target.begin);
  // Only a gain in characters changes the line, since a place's common prefix can be shorter than
  // what was typed. With "next" and "nexts", "ne" becomes "next" (4 over 2); another Tab finds 4
  // against 4 and lists both.
  if (char_count(common) > char_count(typed)) return {.line = replaced(line, target.begin, common)};
  if (again) return {.listing = listing(names, command)};
  return {.beep = true};
}

}  // namespace vendra_shell
