/*
 * Gives client tests an HTTPS server of their own and a client set up to reach and trust it. A
 * test adds its routes with answer, makes calls through the client from new_client, and then looks
 * at what arrived with last_request and header.
 */
#pragma once

// The stand-in booking service of the client tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kolvo/seat_client.h"
#include "standin/server.h"

namespace kolvo_test {

// Ends in a slash, so paths given to answer start without one: "x/1" is served at
// "/api/netbutik/x/1".
inline constexpr const char* kBasePath = "/api/netbutik/";

class SeatServiceTest : public ::testing::Test {
 protected:
  kolvo::SeatConfig config() const { return {server_.origin() + kBasePath, server_.ca_pem()}; }

  kolvo::SeatClient new_client() const {
    auto client = kolvo::new_seat_client(config());
    // ADD_FAILURE, since the ASSERT macros return nothing and so cannot be used in a function that
    // returns a value.
    if (!client) ADD_FAILURE() << client.error().message;
    return std::move(client).value();
  }

  static standin::Pairs json_headers() {
    return {{"Content-Type", "application/json; charset=utf-8"}};
  }

  void answer(std::string method, std::string path, std::string body, int status = 200,
              standin::Pairs headers = json_headers()) {
    standin::Route route;
    route.method = std::move(method);
    route.path = kBasePath + path;
    route.status = status;
    route.headers = std::move(headers);
    route.body = std::move(body);
    server_.add_route(std::move(route));
  }

  // The one request the server received last.
  standin::RecordedRequest last_request() const {
    const auto requests = server_.requests();
    if (requests.empty()) {
      ADD_FAILURE() << "no request received";
      return {};
    }
    return requests.back();
  }

  static std::optional<std::string> header(const standin::RecordedRequest& request,
                                           std::string_view name) {
    for (const auto& [key, value] : request.headers) {
      // The sizes are compared first because std::equal reads as many characters from name as key
      // has.
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
            // tolower is undefined for negative values, which a plain char may hold, hence the
            // casts.
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          })) {
        return value;
      }
    }
    return std::nullopt;
  }

  standin::Server server_;
};

}  // namespace kolvo_test
