#include "vendra/planner_client.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/cancel_scope.h"
#include "base/decode_answer.h"
#include "base/ready_future.h"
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

// The answer of a request that memory ran out for.
template <class T>
std::future<Outcome<T>> out_of_memory() {
  return base::ready_future(Outcome<T>(base::fail(base::out_of_memory_error<PlannerError>())));
}

// What a deferred result makes when it is waited for; a failed allocation
// there is the request's failure too.
template <class Make>
auto guarded(Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return base::fail(base::out_of_memory_error<PlannerError>());
  }
}

// What the start-up check says for the final answer's status (0: none).
std::optional<std::string_view> connection_message(long status) {
  if (status >= 200 && status <= 299) return std::nullopt;
  if (status >= 500 && status <= 599) return "server error!";
  return "unspecified error";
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
        return guarded([&]() -> Outcome<Root> {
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
      });
}

}  // namespace

base::Result<PlannerClient, base::HttpError> PlannerClient::create(PlannerConfig config) {
  try {
    auto http = base::HttpClient::create({.extra_ca_pem = config.extra_ca_pem});
    if (!http) return base::fail(std::move(http.error()));
    return PlannerClient(std::move(config), std::move(*http));
  } catch (const std::bad_alloc&) {
    return base::fail(base::HttpError{base::kOutOfMemory});
  }
}

// The requests start at once on the HTTP client's worker; their answers are
// read and decoded when the caller waits for the result. A failed allocation
// on the way is the request's failure.
std::future<std::optional<std::string_view>> PlannerClient::check_connection() const {
  try {
    // Only the final answer's status counts: its body is not waited for.
    return std::async(std::launch::deferred,
                      [answer = http_.get_headers(config_.base_url)]() mutable {
                        const auto result = answer.get();
                        return connection_message(result ? result->status : result.error().status);
                      });
  } catch (const std::bad_alloc&) {
    return base::ready_future(connection_message(0));
  }
}

// The location answer is read whole, as every entry must fit, but only
// what the caller uses of it is kept.
std::future<base::Result<std::optional<StopLocation>, PlannerError>> PlannerClient::search_location(
    std::string place) const {
  try {
    return std::async(std::launch::deferred, [first = get_decoded<FirstStop>(
                                                  http_, config_.base_url + "location",
                                                  {{"input", std::move(place)}}, true)]() mutable {
      return guarded([&]() -> Outcome<std::optional<StopLocation>> {
        auto found = first.get();
        if (!found) return base::fail(std::move(found.error()));
        return std::move(found->stop);
      });
    });
  } catch (const std::bad_alloc&) {
    return out_of_memory<std::optional<StopLocation>>();
  }
}

std::future<base::Result<std::vector<std::string>, PlannerError>> PlannerClient::search_stop_names(
    std::string place) const {
  try {
    return std::async(std::launch::deferred, [names = get_decoded<StopNames>(
                                                  http_, config_.base_url + "location",
                                                  {{"input", std::move(place)}}, true)]() mutable {
      return guarded([&]() -> Outcome<std::vector<std::string>> {
        auto found = names.get();
        if (!found) return base::fail(std::move(found.error()));
        return std::move(found->names);
      });
    });
  } catch (const std::bad_alloc&) {
    return out_of_memory<std::vector<std::string>>();
  }
}

std::future<base::Result<std::vector<StopLocation>, PlannerError>> PlannerClient::search_stops(
    std::string place) const {
  try {
    return std::async(std::launch::deferred, [locations = get_decoded<LocationList>(
                                                  http_, config_.base_url + "location",
                                                  {{"input", std::move(place)}}, true)]() mutable {
      return guarded([&]() -> Outcome<std::vector<StopLocation>> {
        auto found = locations.get();
        if (!found) return base::fail(std::move(found.error()));
        return all_stops(*found);
      });
    });
  } catch (const std::bad_alloc&) {
    return out_of_memory<std::vector<StopLocation>>();
  }
}

std::future<base::Result<TripList, PlannerError>> PlannerClient::search_trips(
    TripQuery query) const {
  try {
    base::QueryPairs pairs = {{"originId", std::to_string(query.originId)},
                              {"destId", std::to_string(query.destId)}};
    if (query.time) pairs.emplace_back("time", std::move(*query.time));
    if (query.date) pairs.emplace_back("date", std::move(*query.date));
    return get_decoded<TripList>(http_, config_.base_url + "trip", std::move(pairs));
  } catch (const std::bad_alloc&) {
    return out_of_memory<TripList>();
  }
}

std::future<base::Result<JourneyDetail, PlannerError>> PlannerClient::fetch_journey_detail(
    JourneyDetailRef ref) const {
  try {
    // A client of its own for this one request, released with the result.
    auto http = base::HttpClient::create({.extra_ca_pem = config_.extra_ca_pem});
    if (!http) {
      return base::ready_future(Outcome<JourneyDetail>(
          base::fail(PlannerError{PlannerError::Http{std::move(http).error()}})));
    }
    return get_decoded<JourneyDetail>(*http, std::move(ref.ref), {});
  } catch (const std::bad_alloc&) {
    return out_of_memory<JourneyDetail>();
  }
}

}  // namespace vendra
