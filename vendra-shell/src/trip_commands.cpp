/*
 * Searches for trips and prints them, or the stops of one leg. cmd_next() and cmd_nexts() share
 * load_trips(), which runs the search, prints the failure line itself and keeps the first trip
 * found in shell.search.trip. cmd_details() works on that stored trip, so a search has to have
 * succeeded before it, and asks the planner only for the leg chosen.
 */
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "request_wait.h"
#include "shell.h"
#include "text.h"
#include "vendra-shell/format_trip.h"
#include "vendra-shell/shell_error.h"

namespace vendra_shell {
namespace {

// The origin is checked before the destination, so with neither set the missing origin is
// reported, and nothing is sent until both are there. A failure found here is a Local one and the
// planner's is wrapped as Vendra; load_trips() picks the line to print by that difference.
base::Result<vendra::TripList, ShellError> search_trips(Shell& shell) {
  const auto& search = shell.search;
  if (!search.from) return base::fail(local_error(ShellError::Local::Kind::kNoOrigin));
  if (!search.to) return base::fail(local_error(ShellError::Local::Kind::kNoDestination));
  auto trips = await_answer(shell, Service::kPlanner,
                            shell.planner.search_trips({.originId = search.from->id,
                                                        .destId = search.to->id,
                                                        .time = search.time,
                                                        .date = search.date}));
  if (!trips) return base::fail(ShellError{ShellError::Vendra{std::move(trips).error()}});
  return std::move(*trips);
}

// The common first half of `next` and `nexts`: the trips found, or nothing
// after the failure line has been printed.
std::optional<vendra::TripList> load_trips(Shell& shell) {
  auto trips = search_trips(shell);
  if (!trips) {
    if (const auto* local = std::get_if<ShellError::Local>(&trips.error().variant)) {
      shell.out << local->message << '\n';
    } else {
      print_failure(shell, kRequestFailed);
    }
    return std::nullopt;
  }
  // An empty answer leaves the trip loaded earlier in place, as a failed search does, so
  // cmd_details() still works on that one.
  if (trips->empty()) {
    shell.out << "no trips satisfied the search\n";
    return std::nullopt;
  }
  // Copied before it replaces the loaded trip, so that a failed allocation
  // leaves that trip whole.
  vendra::Trip first = trips->front();
  shell.search.trip = std::move(first);
  return std::move(*trips);
}

// An unsigned 64-bit decimal with at most one leading "+".
std::optional<std::uint64_t> parse_index(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  // Once one plus sign is off, a digit has to come first: "+7" gives 7, while "++7", "-7" and "+"
  // give nothing.
  if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars() stops at the first character that is not a digit, so "3x" reads as 3 with end
  // short of the word's end and is refused; a value above 64 bits sets error.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// label() indexes this by the numeric value of vendra::LegType, so the order has to follow the
// enum's values, and a new type needs its entry here.
constexpr std::array<std::string_view, 15> kLegTypeLabels = {
    "IC", "Lyn", "Re",    "S=tog",   "Tog",  "Bus",   "X-bus", "NB",
    "TB", "F",   "Metro", "Letbane", "Gang", "Cykel", "Bil"};

std::string_view label(vendra::LegType type) {
  return kLegTypeLabels[static_cast<std::size_t>(type)];
}

// "~planned~ real-time" when both are known; "--" without a planned time.
std::string stop_time(const vendra::OptionalText& planned, const vendra::OptionalText& real_time) {
  // A real-time value without a planned one is not shown either.
  if (!planned) return "--";
  if (!real_time) return std::string(*planned);
  std::string text = "~";
  text += *planned;
  text += "~ ";
  text += *real_time;
  return text;
}

std::string stop_line(const vendra::Stop& stop) {
  // A stop without an index gets two spaces instead, which keeps the bar in the same column.
  std::string line = pad_left(stop.routeIdx ? std::to_string(*stop.routeIdx) : "", 2);
  line += " | ";
  line += pad_right(stop.name, 24);
  line += ' ';
  line += pad_left(stop_time(stop.arrTime, stop.rtArrTime), 12);
  line += ' ';
  line += pad_left(stop_time(stop.depTime, stop.rtDepTime), 12);
  return line;
}

}  // namespace

void cmd_next(Shell& shell, Words /*args*/) {
  const auto trips = load_trips(shell);
  if (!trips) return;
  // load_trips() gives back no empty list, so front() is there.
  shell.out << format_trip(trips->front()) << "\n\n";
}

void cmd_nexts(Shell& shell, Words /*args*/) {
  const auto trips = load_trips(shell);
  if (!trips) return;
  for (const auto& trip : *trips) shell.out << format_trip(trip) << "\n\n";
}

// Each check prints its own line and ends the command, and all of them come before the request, so
// a bad index or a leg without a reference costs no wait.
void cmd_details(Shell& shell, Words args) {
  if (!shell.search.trip) {
    shell.out << "'details' can only be when a search has been made\n";
    return;
  }
  if (args.empty()) {
    shell.out << "no argument given\n";
    return;
  }
  const auto index = parse_index(args.front());
  if (!index) {
    shell.out << "invalid index\n";
    return;
  }
  const auto& trip = *shell.search.trip;
  // Legs are numbered from 1 for the user. 0 has to be refused before the subtraction below, where
  // it would wrap; with two legs, 1 and 2 reach elements 0 and 1, and 3 is refused.
  if (*index == 0 || *index > trip.size()) {
    shell.out << "no such leg in journey. valid indices are 1.." << trip.size() << '\n';
    return;
  }
  const auto& leg = trip[*index - 1];
  if (!leg.JourneyDetailRef) {
    shell.out << "no journey details\n";
    return;
  }
  const auto detail = await_answer(shell, Service::kPlanner,
                                   shell.planner.fetch_journey_detail(*leg.JourneyDetailRef));
  if (!detail) {
    print_failure(shell, kDetailFailed);
    return;
  }
  shell.out << leg.Origin.name << " [" << leg.Origin.time << "] --(" << label(leg.type) << ")-> ["
            << leg.Destination.time << "] " << leg.Destination.name << '\n';
  for (std::size_t i = 0; i < detail->Stop.size(); ++i) {
    // The newline goes between stops only; the last stop's line is ended by the first of the two
    // newlines printed after the loop.
    if (i > 0) shell.out << '\n';
    shell.out << stop_line(detail->Stop[i]);
  }
  shell.out << "\n\n" << format_trip(trip) << "\n\n";
}

}  // namespace vendra_shell
