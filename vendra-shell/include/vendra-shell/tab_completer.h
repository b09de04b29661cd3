#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vendra-shell/tab_completion.h"

namespace vendra_shell {

// The names of the stops the planner lists for a place text, in its order;
// nothing when the search failed.
using PlaceLookup = std::function<std::optional<std::vector<std::string>>(const std::string&)>;

// Tab at a terminal: what it completes, where place names come from, and
// which Tab is a second one. Platform-neutral; the line editor only shows the
// result.
class TabCompleter {
 public:
  explicit TabCompleter(PlaceLookup lookup) : lookup_(std::move(lookup)) {}

  // Told true right before a place search goes out and false once it is
  // over. The search runs in a cancel scope of its own, the open one in
  // between, so that cancel_open_scope() there ends the search and nothing
  // else.
  using SearchWatch = std::function<void(bool searching)>;

  // One Tab on the line. A place text is searched for once in the run; a
  // failed search beeps and is tried again on the next Tab, a cancelled one
  // leaves the line as it was without a beep.
  TabResult press_tab(const EditedLine& line, const SearchWatch& watch = {});

 private:
  // The names for the text; nothing when the search failed or was cancelled
  // (then `cancelled` says which).
  std::optional<std::vector<std::string>> place_names(const std::string& text,
                                                      const SearchWatch& watch, bool& cancelled);

  PlaceLookup lookup_;
  std::map<std::string, std::vector<std::string>, std::less<>> answers_;
  std::optional<EditedLine> after_last_tab_;
};

}  // namespace vendra_shell
