/*
 * Answers a Tab press: tab_target says what the cursor is on, the command table or a place lookup
 * gives the candidates, and complete_tab chooses the outcome. Lookups that succeed are kept in
 * answers_ by their text, while failed or cancelled ones are asked again.
 */
#include "vendra-shell/tab_completer.h"

#include <new>

#include "base/cancel_scope.h"
#include "shell.h"

namespace vendra_shell {

std::optional<std::vector<std::string>> TabCompleter::place_names(const std::string& text,
                                                                  const SearchWatch& watch,
                                                                  bool& cancelled) {
  if (const auto known = answers_.find(text); known != answers_.end()) return known->second;
  std::optional<std::vector<std::string>> names;
  {
    const base::CancelScope scope;
    if (watch) watch(true);
    names = lookup_(text);
    if (watch) watch(false);
    // Read while the scope still exists; a cancel then discards even names that arrived.
    cancelled = scope.cancelled();
  }
  if (cancelled) return std::nullopt;
  if (names) answers_.emplace(text, *names);
  return names;
}

TabResult TabCompleter::press_tab(const EditedLine& line, const SearchWatch& watch) {
  // Called from a line editor, which no exception may pass through: a Tab
  // that memory ran out for beeps, as one whose search failed does.
  try {
    // Compared before the reset, which makes an early return below count as no earlier Tab.
    const bool again = after_last_tab_ == line;
    after_last_tab_.reset();
    const TabTarget target = tab_target(line);
    std::vector<std::string> candidates;
    if (target.kind == TabTarget::Kind::kCommandWord) {
      for (const Command& command : commands()) candidates.emplace_back(command.word);
    } else if (target.kind == TabTarget::Kind::kPlace) {
      bool cancelled = false;
      auto names = place_names(target.text, watch, cancelled);
      if (cancelled) return {};
      if (!names) return {.beep = true};
      candidates = std::move(*names);
    }
    TabResult result = complete_tab(line, candidates, again);
    // The line as this Tab leaves it: after a completion the next Tab must match the completed
    // line, not the typed one.
    after_last_tab_ = result.line ? *result.line : line;
    return result;
  } catch (const std::bad_alloc&) {
    after_last_tab_.reset();
    return {.beep = true};
  }
}

}  // namespace vendra_shell
