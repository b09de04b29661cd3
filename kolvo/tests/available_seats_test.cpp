#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kolvo/seat_client.h"
#include "printers.h"
#include "seat_server.h"
#include "test_support/booking_answers.h"

namespace kolvo {
namespace {

class AvailableSeatsTest : public kolvo_test::SeatServiceTest {
 protected:
  // Sets just the two ids that the seat path is made from; the other members keep their defaults.
  static Journey journey(std::uint32_t search_id, std::uint32_t id) {
    Journey journey;
    journey.search_id = search_id;
    journey.id = id;
    return journey;
  }
};

TEST_F(AvailableSeatsTest, FetchesTheJourneysSeatPath) {
  // The ids are the ends of the 32-bit range: 0 must still appear in the path, and 4294967295 must
  // not turn negative.
  const struct {
    std::uint32_t search_id;
    std::uint32_t id;
    std::string path;
  } cases[] = {
      {4711, 2, "journeys/4711/2/availableseats"},
      {0, 4294967295u, "journeys/0/4294967295/availableseats"},
  };
  for (const auto& c : cases) {
    answer("GET", c.path,
           test_support::seat_answer_json(
               {test_support::available_seats_json(2, 12, c.search_id, c.id)}));
    const auto seats = fetch_available_seats(new_client(), journey(c.search_id, c.id)).get();
    ASSERT_TRUE(seats.has_value()) << debug_string(seats.error());
    const auto request = last_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/netbutik/" + c.path);
    EXPECT_EQ(request.raw_query, "");
    EXPECT_EQ(request.body, "");
    ASSERT_EQ(seats->size(), 1u);
    // The price 49 and stretch 1 come from the answer helper's defaults. The Number is built from
    // an unsigned 64-bit value to match what a whole number is read as.
    EXPECT_EQ(seats->front(),
              (AvailableSeats{c.search_id, c.id, 2, 12, Number{std::uint64_t{49}}, {1}}));
  }
}

TEST_F(AvailableSeatsTest, YieldsTheListWhateverTheStatus) {
  // The second case puts unknown keys before and after the list, which must be skipped, and keeps
  // the entry with 0 seats. The third shows that a readable body counts even with status 404.
  const struct {
    std::string body;
    int status;
    std::vector<std::uint32_t> available;
  } cases[] = {
      {R"({"additionalSeats": []})", 200, {}},
      {R"({"before": {"x": [1]}, "additionalSeats": [)" +
           test_support::available_seats_json(2, 12) + ", " +
           test_support::available_seats_json(1, 0) + R"(], "after": null})",
       200,
       {12, 0}},
      {test_support::seat_answer_json({test_support::available_seats_json(2, 3)}), 404, {3}},
  };
  for (const auto& c : cases) {
    // Removes the previous case's answer, which sits on the same path.
    server_.clear_routes();
    answer("GET", "journeys/4711/2/availableseats", c.body, c.status);
    const auto seats = fetch_available_seats(new_client(), journey(4711, 2)).get();
    ASSERT_TRUE(seats.has_value()) << c.body << ": " << debug_string(seats.error());
    std::vector<std::uint32_t> available;
    for (const auto& entry : *seats) available.push_back(entry.available_seats);
    EXPECT_EQ(available, c.available) << c.body;
  }
}

TEST_F(AvailableSeatsTest, FailsAsDeserializeOrHttp) {
  // The columns count from 1. In the first body the missing field is noticed at the closing brace,
  // character 13; in the second the extra "[" is character 25. The HTML page fails as unreadable
  // JSON, not because of its 404.
  const struct {
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {R"({"seats": []})", 200,
       R"(Deserialize(JsonError { message: "missing field `additionalSeats`", line: 1, column: 13 }))"},
      {R"({"additionalSeats": []} [])", 200,
       R"(Deserialize(JsonError { message: "trailing characters", line: 1, column: 25 }))"},
      {"<html><body>Not Found</body></html>", 404,
       R"(Deserialize(JsonError { message: "expected a value", line: 1, column: 1 }))"},
  };
  for (const auto& c : cases) {
    server_.clear_routes();
    answer("GET", "journeys/4711/2/availableseats", c.body, c.status);
    const auto seats = fetch_available_seats(new_client(), journey(4711, 2)).get();
    ASSERT_FALSE(seats.has_value()) << c.body;
    EXPECT_EQ(debug_string(seats.error()), c.error);
  }

  server_.clear_routes();
  standin::Route route;
  route.path = "/api/netbutik/journeys/4711/2/availableseats";
  // The connection closes with no answer at all, so there is no body to read and the error must be
  // the Http kind. Its text is left unchecked.
  route.close = standin::Route::Close::kBeforeAnswer;
  server_.add_route(route);
  const auto seats = fetch_available_seats(new_client(), journey(4711, 2)).get();
  ASSERT_FALSE(seats.has_value());
  EXPECT_TRUE(std::holds_alternative<SeatError::Http>(seats.error().variant));
}

TEST_F(AvailableSeatsTest, SendsTheSearchCookiesThroughTheSameClientOnly) {
  // The search answer sets the cookie that the seat request should bring back.
  answer("POST", "search", test_support::search_answer_json({test_support::journey_json(2, 4711)}),
         200, {{"Content-Type", "application/json"}, {"Set-Cookie", "session=abc; Path=/"}});
  answer("GET", "journeys/4711/2/availableseats",
         test_support::seat_answer_json({test_support::available_seats_json(2, 12)}));

  const SeatClient client = new_client();
  const auto found = search_journeys(JourneyCriteria(client, "A", "B")).get();
  ASSERT_TRUE(found.has_value()) << debug_string(found.error());
  ASSERT_TRUE(found->has_value());
  // `at` throws on an empty list, which fails the test instead of reading past the end. The
  // reference stays valid as long as `found` does.
  const Journey& chosen = (*found)->journeys.at(0);
  // The criteria held a copy of the handle; the cookie is the client's.
  ASSERT_TRUE(fetch_available_seats(client, chosen).get().has_value());
  // Only the name and value return; "Path=/" is an instruction to the client and is not sent.
  EXPECT_EQ(last_request().cookie, "session=abc");

  // A new client starts with an empty cookie store, so the same journey and route now see no
  // cookie.
  ASSERT_TRUE(fetch_available_seats(new_client(), chosen).get().has_value());
  EXPECT_EQ(last_request().cookie, "");
}

}  // namespace
}  // namespace kolvo
