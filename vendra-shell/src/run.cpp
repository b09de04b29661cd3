#include "vendra-shell/run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <ostream>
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
std::string header_text(const Search& search) {
  std::string text;
  if (!search.from && !search.to && !search.time && !search.date) return text;
  text += search.from ? std::string_view(search.from->name) : "?";
  text += " -> ";
  text += search.to ? std::string_view(search.to->name) : "?";
  if (search.time) (text += " at ") += *search.time;
  if (search.date) (text += " on ") += *search.date;
  text += '\n';
  return text;
}

// Made whole before any of it is written: a header that memory ran out for
// is left out, never cut short.
void print_header(Shell& shell) {
  std::string header;
  try {
    header = header_text(shell.search);
  } catch (const std::bad_alloc&) {
    header.clear();
  }
  shell.out << header;
  shell.out.flush();
  try {
    shell.lines.above_prompt(header);
  } catch (const std::bad_alloc&) {
    // A console then draws its prompt again without it.
  }
}

std::string prompt(const Shell& shell) {
  std::string text;
  if (shell.search.trip) text += 'T';
  if (!shell.stack.empty()) text += std::to_string(shell.stack.size());
  text += "> ";
  return text;
}

// Memory that runs out while a command runs ends the command as a failed
// request of it does, with its failure line, if it has one. Every command
// makes a line whole before it writes any of it, or writes it from room
// taken before, so the failure line starts a line of its own.
void dispatch(Shell& shell, const std::vector<std::string>& words) {
  const auto table = commands();
  const auto command = std::find_if(table.begin(), table.end(),
                                    [&](const Command& c) { return c.word == words.front(); });
  if (command == table.end()) {
    shell.out << "unknown command '" << words.front() << "'\n";
    return;
  }
  try {
    command->handler(shell, Words(words).subspan(1));
  } catch (const std::bad_alloc&) {
    if (!command->failure.empty()) print_failure(shell, command->failure);
  }
}

// The start-up check's line; a failed allocation counts as no answer.
void check_connection(Shell& shell) {
  std::optional<std::string_view> message;
  bool answered = true;
  try {
    // Ctrl-C ends a start-up check that hangs; it then counts as no answer.
    const base::CancelScope start_up;
    message = await_answer(shell, Service::kPlanner, shell.planner.check_connection());
  } catch (const std::bad_alloc&) {
    answered = false;
  }
  if (!answered) {
    shell.out << kUnspecifiedError;
  } else {
    shell.out << message.value_or("Connected!") << '\n';
  }
  shell.out.flush();
}

// One line read and run; false at the end of input.
bool run_line(Shell& shell) {
  // Opened before the line is read, so that a Ctrl-C pressed as soon as the
  // line is in still reaches the command; a fresh one for every command.
  const base::CancelScope scope;
  shell.scope = &scope;
  const auto line = shell.lines.read_line(prompt(shell));
  if (!line) return false;  // the end of input ends the program as `exit` does
  if (!base::is_valid_utf8(*line)) {
    shell.out << "input is not valid UTF-8\n";
  } else if (const auto words = split_words(*line); !words.empty()) {
    dispatch(shell, words);
  }
  return true;
}

std::optional<vendra::PlannerClient> start_planner(const Settings& settings) {
  try {
    auto planner = vendra::PlannerClient::create(
        {.base_url = settings.planner_base_url, .extra_ca_pem = settings.extra_ca_pem});
    if (!planner) return std::nullopt;
    return std::move(*planner);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The names of every stop that the location search of `loc` finds; nothing
// when the search failed, memory running out included.
PlaceLookup place_lookup(const vendra::PlannerClient& planner) {
  return [&planner](const std::string& text) -> std::optional<std::vector<std::string>> {
    try {
      auto found = planner.search_stop_names(text).get();
      if (!found) return std::nullopt;
      return std::move(*found);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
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
  auto planner = start_planner(settings);
  if (!planner) {
    out << "unable to start the HTTP client\n";
    out.flush();
    return 1;
  }
  Shell shell{.settings = settings, .planner = std::move(*planner), .out = out, .lines = lines};
  check_connection(shell);

  TabCompleter completer(place_lookup(shell.planner));
  const CompleterInUse in_use(lines, completer);
  for (bool more = true; more && shell.running;) {
    // A write that failed (a terminal's, interrupted) must not silence the
    // rest of the run.
    if (!out) out.clear();
    print_header(shell);
    try {
      more = run_line(shell);
    } catch (const std::bad_alloc&) {
      // The line could not be read or split, so no command ran: it is
      // dropped, and the next one is read.
    }
    shell.scope = nullptr;
  }
  out.flush();
  return 0;
}

}  // namespace vendra_shell
