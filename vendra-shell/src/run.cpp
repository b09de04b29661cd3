#include "vendra-shell/run.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>

#include "base/cancel_scope.h"
#include "base/utf8.h"
#include "request_wait.h"
#include "shell.h"
#include "text.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell {
namespace {

// Shown only while something of the search is set.
void print_header(const Search& search, std::ostream& out) {
  if (!search.from && !search.to && !search.time && !search.date) return;
  out << (search.from ? search.from->name : "?") << " -> " << (search.to ? search.to->name : "?");
  if (search.time) out << " at " << *search.time;
  if (search.date) out << " on " << *search.date;
  out << '\n';
}

std::string prompt(const Shell& shell) {
  std::string text;
  if (shell.search.trip) text += 'T';
  if (!shell.stack.empty()) text += std::to_string(shell.stack.size());
  text += "> ";
  return text;
}

void dispatch(Shell& shell, const std::vector<std::string>& words) {
  const auto table = commands();
  const auto command = std::find_if(table.begin(), table.end(),
                                    [&](const Command& c) { return c.word == words.front(); });
  if (command == table.end()) {
    shell.out << "unknown command '" << words.front() << "'\n";
    return;
  }
  command->handler(shell, Words(words).subspan(1));
}

// The names of every stop that the location search of `loc` finds.
PlaceLookup place_lookup(const vendra::PlannerClient& planner) {
  return [&planner](const std::string& text) -> std::optional<std::vector<std::string>> {
    auto found = planner.search_stop_names(text).get();
    if (!found) return std::nullopt;
    return std::move(*found);
  };
}

// Tab completes through the run's planner client only while the shell holds it.
class CompleterInUse {
 public:
  CompleterInUse(LineSource& lines, TabCompleter& completer) : lines_(lines) {
    lines_.use_completer(&completer);
  }
  ~CompleterInUse() { lines_.use_completer(nullptr); }
  CompleterInUse(const CompleterInUse&) = delete;
  CompleterInUse& operator=(const CompleterInUse&) = delete;

 private:
  LineSource& lines_;
};

}  // namespace

void print_failure(Shell& shell, std::string_view line) {
  shell.out << (shell.scope != nullptr && shell.scope->cancelled() ? kCancelled : line);
}

int run(LineSource& lines, std::ostream& out, const Settings& settings) {
  auto planner = vendra::PlannerClient::create(
      {.base_url = settings.planner_base_url, .extra_ca_pem = settings.extra_ca_pem});
  if (!planner) {
    out << "unable to start the HTTP client\n";
    out.flush();
    return 1;
  }
  Shell shell{.settings = settings, .planner = std::move(*planner), .out = out, .lines = lines};

  {
    // Ctrl-C ends a start-up check that hangs; it then counts as no answer.
    const base::CancelScope start_up;
    const auto message = await_answer(shell, Service::kPlanner, shell.planner.check_connection());
    out << (message ? *message : "Connected!") << '\n';
    out.flush();
  }

  TabCompleter completer(place_lookup(shell.planner));
  const CompleterInUse in_use(lines, completer);
  while (shell.running) {
    // A write that failed (a terminal's, interrupted) must not silence the
    // rest of the run.
    if (!out) out.clear();
    std::ostringstream header;
    print_header(shell.search, header);
    out << header.str();
    out.flush();
    lines.above_prompt(header.str());
    // Opened before the line is read, so that a Ctrl-C pressed as soon as the
    // line is in still reaches the command; a fresh one for every command.
    const base::CancelScope scope;
    shell.scope = &scope;
    const auto line = lines.read_line(prompt(shell));
    if (!line) break;  // the end of input ends the program as `exit` does
    if (!base::is_valid_utf8(*line)) {
      out << "input is not valid UTF-8\n";
    } else if (const auto words = split_words(*line); !words.empty()) {
      dispatch(shell, words);
    }
    shell.scope = nullptr;
  }
  out.flush();
  return 0;
}

}  // namespace vendra_shell
