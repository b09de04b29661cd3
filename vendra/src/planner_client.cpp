#include "vendra/planner_client.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/cancel_scope.h"
#include "base/decode_answer.h"
#include "xml_answer_sink.h"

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

// Sends a GET whose answer is decoded into a `Root` as it arrives; the
// result is read when the future is waited for.
template <class Root, class... Options>
std::future<Outcome<Root>> get_decoded(const base::HttpClient& http, std::string url,
                                       base::QueryPairs query, Options... options) {
  auto sink = std::make_shared<XmlAnswerSink<Root>>(options...);
  auto answer = http.get_streamed(std::move(url), std::move(query), sink);
  // The client goes with the result: a detail's client is its request's own.
  return std::async(
      std::launch::deferred,
      [http, sink = std::move(sink), answer = std::move(answer)]() mutable -> Outcome<Root> {
        auto decoded = base::decode_streamed_answer<PlannerError>(
            answer.get(), [&sink](const base::HttpResponse& response) {
              return sink->finish(response.content_type);
            });
        // Cancelled while its text was read: as if while it arrived.
        if (!decoded && sink->cancelled()) {
          return base::fail(
              PlannerError{PlannerError::Http{base::HttpError{base::kRequestCancelled}}});
        }
        return decoded;
      });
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

// The location answer is read whole, as every entry must fit, but only
// what the caller uses of it is kept.
std::future<base::Result<std::optional<StopLocation>, PlannerError>> PlannerClient::search_location(
    std::string place) const {
  return std::async(std::launch::deferred,
                    [first = get_decoded<FirstStop>(
                         http_, config_.base_url + "location", {{"input", std::move(place)}},
                         true)]() mutable -> Outcome<std::optional<StopLocation>> {
                      auto found = first.get();
                      if (!found) return base::fail(std::move(found.error()));
                      return std::move(found->stop);
                    });
}

std::future<base::Result<std::vector<std::string>, PlannerError>> PlannerClient::search_stop_names(
    std::string place) const {
  return std::async(std::launch::deferred,
                    [names = get_decoded<StopNames>(
                         http_, config_.base_url + "location", {{"input", std::move(place)}},
                         true)]() mutable -> Outcome<std::vector<std::string>> {
                      auto found = names.get();
                      if (!found) return base::fail(std::move(found.error()));
                      return std::move(found->names);
                    });
}

std::future<base::Result<std::vector<StopLocation>, PlannerError>> PlannerClient::search_stops(
    std::string place) const {
  return std::async(std::launch::deferred,
                    [locations = get_decoded<LocationList>(
                         http_, config_.base_url + "location", {{"input", std::move(place)}},
                         true)]() mutable -> Outcome<std::vector<StopLocation>> {
                      auto found = locations.get();
                      if (!found) return base::fail(std::move(found.error()));
                      return all_stops(*found);
                    });
}

std::future<base::Result<TripList, PlannerError>> PlannerClient::search_trips(
    TripQuery query) const {
  base::QueryPairs pairs = {{"originId", std::to_string(query.originId)},
                            {"destId", std::to_string(query.destId)}};
  if (query.time) pairs.emplace_back("time", std::move(*query.time));
  if (query.date) pairs.emplace_back("date", std::move(*query.date));
  return get_decoded<TripList>(http_, config_.base_url + "trip", std::move(pairs));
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
  return get_decoded<JourneyDetail>(*http, std::move(ref.ref), {});
}

}  // namespace vendra
