#include "vendra/planner_client.h"

#include <string_view>
#include <utility>
#include <variant>

#include "base/decode_answer.h"
#include "location_decode.h"

namespace vendra {
namespace {

template <class T>
using Outcome = base::Result<T, PlannerError>;

std::vector<StopLocation> all_stops(LocationList& locations) {
  std::vector<StopLocation> stops;
  for (auto& location : locations) {
    if (auto* stop = std::get_if<StopLocation>(&location)) stops.push_back(std::move(*stop));
  }
  return stops;
}

}  // namespace

base::Result<PlannerClient, base::HttpError> PlannerClient::create(PlannerConfig config) {
  auto http = base::HttpClient::create({.extra_ca_pem = config.extra_ca_pem});
  if (!http) return base::fail(std::move(http.error()));
  return PlannerClient(std::move(config), std::move(*http));
}

// The requests start at once on the HTTP client's worker; their answers are
// read and decoded when the caller waits for the result.
std::future<std::optional<std::string>> PlannerClient::check_connection() const {
  // Only the final answer's status counts: its body is not waited for.
  return std::async(
      std::launch::deferred,
      [answer = http_.get_headers(config_.base_url)]() mutable -> std::optional<std::string> {
        const auto result = answer.get();
        const long status = result ? result->status : result.error().status;
        if (status >= 200 && status <= 299) return std::nullopt;
        if (status >= 500 && status <= 599) return "server error!";
        return "unspecified error";
      });
}

std::future<base::Result<std::optional<StopLocation>, PlannerError>> PlannerClient::search_location(
    std::string place) const {
  return std::async(
      std::launch::deferred,
      [stops = search_stops(std::move(place))]() mutable -> Outcome<std::optional<StopLocation>> {
        auto found = stops.get();
        if (!found) return base::fail(std::move(found).error());
        if (found->empty()) return std::optional<StopLocation>();
        return std::optional<StopLocation>(std::move(found->front()));
      });
}

std::future<base::Result<std::vector<StopLocation>, PlannerError>> PlannerClient::search_stops(
    std::string place) const {
  auto answer = http_.get(config_.base_url + "location", {{"input", std::move(place)}});
  return std::async(std::launch::deferred,
                    [answer = std::move(answer)]() mutable -> Outcome<std::vector<StopLocation>> {
                      auto locations = base::decode_answer<PlannerError>(
                          answer.get(), &decode_locations_allowing_none);
                      if (!locations) return base::fail(std::move(locations.error()));
                      return all_stops(*locations);
                    });
}

std::future<base::Result<TripList, PlannerError>> PlannerClient::search_trips(
    TripQuery query) const {
  base::QueryPairs pairs = {{"originId", std::to_string(query.originId)},
                            {"destId", std::to_string(query.destId)}};
  if (query.time) pairs.emplace_back("time", std::move(*query.time));
  if (query.date) pairs.emplace_back("date", std::move(*query.date));
  auto answer = http_.get(config_.base_url + "trip", std::move(pairs));
  return std::async(std::launch::deferred, [answer = std::move(answer)]() mutable {
    return base::decode_answer<PlannerError>(answer.get(), &decode_trip_list);
  });
}

std::future<base::Result<JourneyDetail, PlannerError>> PlannerClient::fetch_journey_detail(
    JourneyDetailRef ref) const {
  // A client of its own for this one request, released with the result.
  auto http = base::HttpClient::create({.extra_ca_pem = config_.extra_ca_pem});
  if (!http) {
    std::promise<Outcome<JourneyDetail>> failed;
    failed.set_value(base::fail(PlannerError{PlannerError::Http{std::move(http).error()}}));
    return failed.get_future();
  }
  auto answer = http->get(std::move(ref.ref));
  return std::async(
      std::launch::deferred, [http = std::move(*http), answer = std::move(answer)]() mutable {
        return base::decode_answer<PlannerError>(answer.get(), &decode_journey_detail);
      });
}

}  // namespace vendra
