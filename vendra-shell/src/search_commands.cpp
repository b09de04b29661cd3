/*
 * Command handlers that show or change the search held in the shell. Origin and destination go
 * through the planner's location search, while time and date are kept as typed text. Setting an
 * origin or destination drops the loaded trip; pushing needs a trip, moves the whole search to the
 * stack and starts the next one where it ended.
 */
#include <optional>

#include "request_wait.h"
#include "shell.h"
#include "text.h"
#include "vendra-shell/format_trip.h"

namespace vendra_shell {
namespace {

// The location search for a place text; nothing when the request failed,
// after saying so.
std::optional<std::optional<vendra::StopLocation>> find_stop(Shell& shell, Words args) {
  auto found =
      await_answer(shell, Service::kPlanner, shell.planner.search_location(join_words(args)));
  if (!found) {
    print_failure(shell, kRequestFailed);
    return std::nullopt;
  }
  return std::move(*found);
}

void set_stop(Shell& shell, Words args, std::optional<vendra::StopLocation>& field) {
  // Dropped before the request, so the trip is gone even when the search fails or finds nothing,
  // while the field then keeps its old stop.
  shell.search.trip.reset();
  auto found = find_stop(shell, args);
  // The outer optional is empty after a failed request, the inner one when no stop was found.
  if (found && *found) field = std::move(**found);
}

void set_text(Words args, std::optional<std::string>& field) {
  // The command without arguments clears the field.
  if (args.empty()) {
    field.reset();
  } else {
    field = join_words(args);
  }
}

std::string_view or_dashes(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : "--";
}

}  // namespace

void cmd_from(Shell& shell, Words args) { set_stop(shell, args, shell.search.from); }

void cmd_to(Shell& shell, Words args) { set_stop(shell, args, shell.search.to); }

void cmd_loc(Shell& shell, Words args) {
  const auto found = find_stop(shell, args);
  if (!found) return;
  if (*found) {
    // Made whole first, so that a failed allocation cuts no line short.
    shell.out << "Some(" + vendra::debug_string(**found) + ")\n";
  } else {
    shell.out << "None\n";
  }
}

void cmd_time(Shell& shell, Words args) { set_text(args, shell.search.time); }

void cmd_date(Shell& shell, Words args) { set_text(args, shell.search.date); }

void cmd_status(Shell& shell, Words /*args*/) {
  const auto& search = shell.search;
  shell.out << "From: " << (search.from ? std::string_view(search.from->name) : "--")
            << "\n  To: " << (search.to ? std::string_view(search.to->name) : "--")
            << "\nTime: " << or_dashes(search.time) << "\nDate: " << or_dashes(search.date)
            << "\n\nCurrently loaded trip:\n"
            << (search.trip ? format_trip(*search.trip) : "none") << "\n\n";
}

void cmd_drop(Shell& shell, Words /*args*/) { shell.search.trip.reset(); }

void cmd_push(Shell& shell, Words /*args*/) {
  auto& current = shell.search;
  // Every saved search keeps a trip, so there is nothing to save without one.
  if (!current.trip || current.trip->empty()) {
    shell.out << "store a trip with the 'next' command before using 'push'\n";
    return;
  }
  const auto& arrival = current.trip->back().Destination;
  // Built before the current search is moved away, because `arrival` refers into its trip. After a
  // trip from A to B that arrives at 14:05, the next search has origin B, time 14:05 and the
  // arrival date, but no destination or trip.
  Search next{.from = current.to, .time = arrival.time, .date = arrival.date};
  shell.stack.push_back(std::move(current));
  shell.search = std::move(next);
}

void cmd_pop(Shell& shell, Words /*args*/) { shell.out << "not implemented\n"; }

void cmd_all(Shell& shell, Words /*args*/) {
  for (const auto& saved : shell.stack) {
    shell.out << format_trip(saved.trip ? *saved.trip : vendra::Trip{}) << '\n';
  }
}

}  // namespace vendra_shell
