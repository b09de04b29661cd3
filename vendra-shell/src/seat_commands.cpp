/*
 * Asks the booking service for the seats of one journey, found from the stored trip or by a search
 * between the stored origin and destination. Each command checks its input, makes one client and
 * uses it for both requests. A failed step prints its line and returns, so the steps after it can
 * dereference what came before. cmd_match shows the journey before it asks for seats; cmd_kolvo
 * shows journey and seats together once both requests have answered.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kolvo/seat_client.h"
#include "request_wait.h"
#include "shell.h"
#include "vendra-shell/match_journey.h"

namespace vendra_shell {
namespace {

// Each command has a client of its own, so cookies live for one command.
std::optional<kolvo::SeatClient> new_client(const Shell& shell) {
  auto client = kolvo::new_seat_client(
      {.base_url = shell.settings.booking_base_url, .extra_ca_pem = shell.settings.extra_ca_pem});
  if (!client) return std::nullopt;
  return std::move(*client);
}

// One line per entry, each written as it is made.
void write_seat_lines(std::ostream& out, const std::vector<kolvo::AvailableSeats>& seats) {
  for (const kolvo::AvailableSeats& entry : seats) {
    out << entry.available_seats << " seat(s) in class " << entry.ticket_class << '\n';
  }
}

void print_match_failure(Shell& shell, const ShellError& error) {
  // The first two branches write straight to shell.out, so a cancel does not replace their lines
  // as it does in print_failure.
  if (std::holds_alternative<ShellError::DateTimeParse>(error.variant)) {
    shell.out << "unable to read the trip's departure date or time\n";
  } else if (const auto* local = std::get_if<ShellError::Local>(&error.variant);
             local && local->kind == ShellError::Local::Kind::kNoMatchingJourney) {
    shell.out << local->message << '\n';
  } else {
    // Takes the other Local kinds too, such as kEmptyAnswer.
    print_failure(shell, kRequestFailed);
  }
}

}  // namespace

void cmd_match(Shell& shell, Words /*args*/) {
  if (!shell.search.trip) {
    shell.out << "store a trip with the 'next' command before attempting a match\n";
    return;
  }
  const auto client = new_client(shell);
  if (!client) {
    print_failure(shell, kRequestFailed);
    return;
  }
  // The lambda ends the RequestWait before the result is looked at, so nothing below prints while
  // it is still in place.
  const auto journey = [&] {
    const RequestWait wait(shell, Service::kBooking);
    return match_journey(*client, vendra::Trip(*shell.search.trip));
  }();
  if (!journey) {
    print_match_failure(shell, journey.error());
    return;
  }
  // Printed ahead of the seat request, so the journey stays on screen if that request fails.
  kolvo::write_debug(shell.out, *journey);
  shell.out << '\n';
  const auto seats =
      await_answer(shell, Service::kBooking, kolvo::fetch_available_seats(*client, *journey));
  if (!seats) {
    print_failure(shell, kSeatFailed);
    return;
  }
  // An empty list writes no seat lines; the blank line stands in for them.
  if (seats->empty()) shell.out << '\n';
  write_seat_lines(shell.out, *seats);
}

void cmd_kolvo(Shell& shell, Words /*args*/) {
  const auto& search = shell.search;
  if (!search.from) {
    // Unlike kRequestFailed, this text has no line feed of its own.
    shell.out << kNoOrigin << '\n';
    return;
  }
  if (!search.to) {
    shell.out << kNoDestination << '\n';
    return;
  }
  const auto client = new_client(shell);
  if (!client) {
    print_failure(shell, kRequestFailed);
    return;
  }
  kolvo::JourneyCriteria criteria(*client, search.from->name, search.to->name);
  if (search.time) criteria.with_time(*search.time);
  if (search.date) criteria.with_date(*search.date);
  const auto result = await_answer(shell, Service::kBooking, kolvo::search_journeys(criteria));
  if (!result) {
    print_failure(shell, kRequestFailed);
    return;
  }
  // Two layers: the check above caught a failed request, this one an answer that holds no result
  // or an empty list. front() below relies on it.
  if (!*result || (*result)->journeys.empty()) {
    shell.out << "no journeys found\n";
    return;
  }
  // Refers into result, which must outlive the seat request and the printing.
  const auto& journey = (*result)->journeys.front();
  const auto seats =
      await_answer(shell, Service::kBooking, kolvo::fetch_available_seats(*client, journey));
  if (!seats) {
    print_failure(shell, kSeatFailed);
    return;
  }
  kolvo::write_debug(shell.out, journey);
  shell.out << '\n';
  kolvo::write_debug(shell.out, *seats);
  shell.out << '\n';
}

}  // namespace vendra_shell
