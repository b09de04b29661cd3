#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancel_scope.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/search.h"
#include "vendra-shell/settings.h"
#include "vendra/planner_client.h"

namespace vendra_shell {

// Everything one run of the shell holds, from start-up to `exit`.
struct Shell {
  const Settings& settings;
  vendra::PlannerClient planner;
  std::ostream& out;
  // Where lines come from; told while a request waits.
  LineSource& lines;
  Search search{};
  Stack stack{};
  bool running = true;
  // The running command's; Ctrl-C at a terminal cancels it.
  const base::CancelScope* scope = nullptr;
};

// Prints a command's failure line, or, when the user cancelled the command,
// "request cancelled\n": what failed then is the user's doing.
void print_failure(Shell& shell, std::string_view line);

using Words = std::span<const std::string>;
using Handler = void (*)(Shell& shell, Words args);

struct Command {
  std::string_view word;
  Handler handler;
  // What the command prints when memory runs out while it runs: the line of
  // its failed request; nothing for a command that makes none.
  std::string_view failure{};
};

// The command table: every word the shell answers to.
std::span<const Command> commands();

// Handlers, grouped by the file that holds them.
void cmd_from(Shell& shell, Words args);
void cmd_to(Shell& shell, Words args);
void cmd_loc(Shell& shell, Words args);
void cmd_time(Shell& shell, Words args);
void cmd_date(Shell& shell, Words args);
void cmd_status(Shell& shell, Words args);
void cmd_drop(Shell& shell, Words args);
void cmd_push(Shell& shell, Words args);
void cmd_pop(Shell& shell, Words args);
void cmd_all(Shell& shell, Words args);
void cmd_next(Shell& shell, Words args);
void cmd_nexts(Shell& shell, Words args);
void cmd_details(Shell& shell, Words args);
void cmd_match(Shell& shell, Words args);
void cmd_kolvo(Shell& shell, Words args);

// Fixed lines shared by several commands.
inline constexpr std::string_view kRequestFailed = "request failed. try again.\n";
inline constexpr std::string_view kDetailFailed = "request to server failed. try again.\n";
inline constexpr std::string_view kSeatFailed = "seat request failed\n";
inline constexpr std::string_view kCancelled = "request cancelled\n";
inline constexpr std::string_view kUnspecifiedError = "unspecified error\n";
inline constexpr std::string_view kNoOrigin =
    "specify an origin with the 'from' command before making a search";
inline constexpr std::string_view kNoDestination =
    "specify an destination with the 'to' command before making a search";

}  // namespace vendra_shell
