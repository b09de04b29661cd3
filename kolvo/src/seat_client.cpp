/*
 * Builds seat clients and holds two small text helpers. Running out of memory while a client is
 * made comes back as an HttpError, not as an exception.
 */
#include "kolvo/seat_client.h"

#include <new>
#include <string>

#include "base/debug_text.h"
#include "base/ready_future.h"

namespace kolvo {

base::Result<SeatClient, base::HttpError> SeatClient::create(SeatConfig config) {
  try {
    // Cookies live in this client's own store, from the journey search to the
    // seat request of one command, and nowhere else.
    auto http = base::HttpClient::create(
        base::HttpClientOptions{.cookies = true, .extra_ca_pem = config.extra_ca_pem});
    if (!http) return base::fail(std::move(http).error());
    // The configuration is moved only now, after the HTTP options have read the certificate from
    // it.
    return SeatClient(std::move(config), std::move(http).value());
  } catch (const std::bad_alloc&) {
    return base::fail(base::HttpError{base::kOutOfMemory});
  }
}

base::Result<SeatClient, base::HttpError> new_seat_client(const SeatConfig& config) {
  try {
    // `create` takes its argument by value, so the copy is made here, outside the `try` in
    // `create`; this one covers it.
    return SeatClient::create(config);
  } catch (const std::bad_alloc&) {
    return base::fail(base::HttpError{base::kOutOfMemory});
  }
}

std::string debug_string(const JsonError& error) {
  std::string out = "JsonError { message: ";
  base::append_debug_text(out, error.message);
  return out + ", line: " + std::to_string(error.line) +
         ", column: " + std::to_string(error.column) + " }";
}

// The name "from" gives "criteria[0][from]".
std::string criteria_key(std::string_view name) { return "criteria[0][" + std::string(name) + "]"; }

}  // namespace kolvo
