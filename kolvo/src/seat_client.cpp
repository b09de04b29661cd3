#include "kolvo/seat_client.h"

#include <string>
#include <variant>

#include "base/debug_text.h"

namespace kolvo {

base::Result<SeatClient, base::HttpError> new_seat_client(const SeatConfig& config) {
  // Cookies live in this client's own store, from the journey search to the
  // seat request of one command, and nowhere else.
  auto http = base::HttpClient::create(
      base::HttpClientOptions{.cookies = true, .extra_ca_pem = config.extra_ca_pem});
  if (!http) return base::fail(std::move(http).error());
  return SeatClient{config, std::move(http).value()};
}

std::string debug_string(const SeatError& error) {
  std::string out;
  if (const auto* http = std::get_if<SeatError::Http>(&error.variant)) {
    out += "Http(" + base::debug_string(http->error) + ")";
  } else {
    const auto& json = std::get<SeatError::Deserialize>(error.variant).error;
    out += "Deserialize(JsonError { message: ";
    base::append_debug_text(out, json.message);
    out +=
        ", line: " + std::to_string(json.line) + ", column: " + std::to_string(json.column) + " })";
  }
  return out;
}

std::string criteria_key(std::string_view name) { return "criteria[0][" + std::string(name) + "]"; }

}  // namespace kolvo
