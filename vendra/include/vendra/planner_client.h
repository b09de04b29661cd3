#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/http_client.h"
#include "base/result.h"
#include "vendra/journey_detail.h"
#include "vendra/location_list.h"
#include "vendra/planner_error.h"
#include "vendra/trip_list.h"

namespace vendra {

struct PlannerConfig {
  std::string base_url{};      // "https://" + host + "/bin/rest.exe/"
  std::string extra_ca_pem{};  // trusted besides the platform's roots; tests and demo only
};

struct TripQuery {
  std::int64_t originId = 0;
  std::int64_t destId = 0;
  std::optional<std::string> time{};
  std::optional<std::string> date{};
};

// The program's way to the journey planner. Holds the run's HTTP client and
// nothing else: no cache, no retries. Each operation sends its request at
// once; the answer is read and decoded when the future is waited for with
// get() or wait() (a deferred future: wait_for() does not run it).
class PlannerClient {
 public:
  [[nodiscard]] static base::Result<PlannerClient, base::HttpError> create(PlannerConfig config);

  // No message for a 2xx answer; "server error!" for 5xx; "unspecified error"
  // for anything else, no answer included. The texts are constants, so that
  // giving one needs no memory.
  [[nodiscard]] std::future<std::optional<std::string_view>> check_connection() const;

  // The first StopLocation the planner lists for the text, or nothing when it
  // lists none (also when the answer's root holds no location at all).
  [[nodiscard]] std::future<base::Result<std::optional<StopLocation>, PlannerError>>
  search_location(std::string place) const;

  // Every StopLocation the planner lists for the text, in its order (the
  // other locations left out); the same request as search_location.
  [[nodiscard]] std::future<base::Result<std::vector<StopLocation>, PlannerError>> search_stops(
      std::string place) const;

  // The names of those stops, in their order; the same request again.
  [[nodiscard]] std::future<base::Result<std::vector<std::string>, PlannerError>> search_stop_names(
      std::string place) const;

  [[nodiscard]] std::future<base::Result<TripList, PlannerError>> search_trips(
      TripQuery query) const;

  // Requests `ref` unchanged on an HTTP client of its own.
  [[nodiscard]] std::future<base::Result<JourneyDetail, PlannerError>> fetch_journey_detail(
      JourneyDetailRef ref) const;

  const PlannerConfig& config() const { return config_; }

 private:
  PlannerClient(PlannerConfig config, base::HttpClient http)
      : config_(std::move(config)), http_(std::move(http)) {}
  PlannerConfig config_;
  base::HttpClient http_;
};

}  // namespace vendra
