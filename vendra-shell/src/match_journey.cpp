/*
 * Finds the booking service's counterpart of a planner trip: it searches from the first leg's
 * origin to the last leg's destination at the trip's own date and time, then picks the first
 * journey that departs at exactly that minute.
 */
#include "vendra-shell/match_journey.h"

#include <string>

#include "departure_moment.h"

namespace vendra_shell {
namespace {

bool leaves_at(const kolvo::DateTime& departure, const DepartureMoment& moment) {
  // The date and time of day the service wrote are the UTC moment plus the
  // offset, which is how the value is kept.
  return departure.year == moment.year && departure.month == moment.month &&
         departure.day == moment.day && departure.hour == moment.hour &&
         departure.minute == moment.minute && departure.second == 0 && departure.nanosecond == 0;
}

}  // namespace

base::Result<kolvo::Journey, ShellError> match_journey(const kolvo::SeatClient& client,
                                                       const vendra::Trip& trip) {
  // front() and back() below need at least one leg.
  if (trip.empty()) return base::fail(ShellError{ShellError::DateTimeParse{"trip without legs"}});
  const auto& origin = trip.front().Origin;
  // Parsed before the request, so a date or time that cannot be compared costs no search.
  const auto moment = parse_departure_moment(origin.date, origin.time);
  if (!moment) {
    return base::fail(ShellError{ShellError::DateTimeParse{"invalid departure date or time"}});
  }
  const auto criteria = kolvo::JourneyCriteria(client, origin.name, trip.back().Destination.name)
                            .with_time(origin.time)
                            .with_date(origin.date);
  auto result = kolvo::search_journeys(criteria).get();
  if (!result) return base::fail(ShellError{ShellError::Kolvo{std::move(result).error()}});
  // A request can succeed and still carry no value, which is told apart from a list without a
  // match.
  if (!*result) return base::fail(local_error(ShellError::Local::Kind::kEmptyAnswer));
  for (auto& journey : (*result)->journeys) {
    if (leaves_at(journey.departure_date, *moment)) return std::move(journey);
  }
  return base::fail(local_error(ShellError::Local::Kind::kNoMatchingJourney));
}

}  // namespace vendra_shell
