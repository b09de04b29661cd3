#pragma once

#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/client_error.h"
#include "base/http_client.h"
#include "base/result.h"
#include "kolvo/json_decode.h"
#include "kolvo/records.h"

namespace kolvo {

struct SeatConfig {
  std::string base_url;      // "https://" + host + "/api/netbutik/"
  std::string extra_ca_pem;  // trusted besides the platform's roots; tests and demo only
};

struct JourneyCriteria;

// The booking service's answer did not fit the records expected.
struct Deserialize {
  static constexpr std::string_view kName = "Deserialize";
  JsonError error;
};

// Http(HttpError { … }) or Deserialize(JsonError { … })
using SeatError = base::ClientError<Deserialize>;

// JsonError { message: "…", line: 1, column: 2 }
std::string debug_string(const JsonError& error);

// A handle to one HTTP client with its own in-memory cookie store; copies
// share the client and its cookies.
class SeatClient {
 public:
  [[nodiscard]] static base::Result<SeatClient, base::HttpError> create(SeatConfig config);

  const SeatConfig& config() const { return config_; }

 private:
  SeatClient(SeatConfig config, base::HttpClient http)
      : config_(std::move(config)), http_(std::move(http)) {}

  friend std::future<base::Result<std::optional<JourneySearchResult>, SeatError>> search_journeys(
      const JourneyCriteria& criteria);
  friend std::future<base::Result<std::vector<AvailableSeats>, SeatError>> fetch_available_seats(
      const SeatClient& client, const Journey& journey);

  SeatConfig config_;
  base::HttpClient http_;
};

// A client for one shell command: SeatClient::create(config).
[[nodiscard]] base::Result<SeatClient, base::HttpError> new_seat_client(const SeatConfig& config);

// "criteria[0][" + name + "]"
std::string criteria_key(std::string_view name);

struct JourneyCriteria {
  JourneyCriteria(SeatClient client, std::string origin, std::string destination)
      : client(std::move(client)), origin(std::move(origin)), destination(std::move(destination)) {}

  JourneyCriteria& with_time(std::string text) & {
    time = std::move(text);
    return *this;
  }
  JourneyCriteria&& with_time(std::string text) && { return std::move(with_time(std::move(text))); }
  JourneyCriteria& with_date(std::string text) & {
    date = std::move(text);
    return *this;
  }
  JourneyCriteria&& with_date(std::string text) && { return std::move(with_date(std::move(text))); }

  SeatClient client;
  std::string origin;
  std::string destination;
  std::optional<std::string> time;
  std::optional<std::string> date;
};

// The first result block of the answer, or nothing when the answer is an
// empty array.
[[nodiscard]] std::future<base::Result<std::optional<JourneySearchResult>, SeatError>>
search_journeys(const JourneyCriteria& criteria);

[[nodiscard]] std::future<base::Result<std::vector<AvailableSeats>, SeatError>>
fetch_available_seats(const SeatClient& client, const Journey& journey);

}  // namespace kolvo
