/*
 * Exercises search_journeys against a scripted test server, both for what it sends and for what it
 * makes of the answer. Each test first sets up an answer, then runs a search and waits for it, and
 * only then looks at the recorded requests or the result. A result has two layers: the outer one
 * tells an error from an answer, the inner optional tells whether the answer held a block, so
 * tests check them in that order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kolvo/seat_client.h"
#include "printers.h"
#include "seat_server.h"
#include "test_support/booking_answers.h"

namespace kolvo {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::StartsWith;

class JourneySearchTest : public kolvo_test::SeatServiceTest {
 protected:
  base::Result<std::optional<JourneySearchResult>, SeatError> search(
      const JourneyCriteria& criteria) {
    // get() waits until the search is over, so when this returns the request has been recorded and
    // a test may read it at once.
    return search_journeys(criteria).get();
  }

  void answer_search(std::string body, int status = 200, standin::Pairs headers = json_headers()) {
    answer("POST", "search", std::move(body), status, std::move(headers));
  }
};

TEST_F(JourneySearchTest, SendsTheTenTextPartsInOrder) {
  struct Case {
    std::string origin;
    std::string destination;
    std::optional<std::string> time;
    std::optional<std::string> date;
    std::string origin_value;
    std::string destination_value;
    std::string date_value;
    std::string time_value;
  };
  // In the expected values each space becomes one `+`, so two spaces give `++`, while `+`, `%`,
  // `&` and `=` go unescaped. A missing date or time falls back to 2020-07-10 or 13:00, each on
  // its own: the last case gives only a date and still gets 13:00. A date is passed on as written,
  // even `tomorrow`.
  const Case cases[] = {
      {"Central Station", "North  Harbour", std::nullopt, std::nullopt, "Central+Station",
       "North++Harbour", "2020-07-10", "13:00"},
      {"Malmö é", "A+B%20C&D=E", "10:15", "10.07.20", "Malmö+é", "A+B%20C&D=E", "10.07.20",
       "10:15"},
      {"", " ", std::nullopt, "tomorrow", "", "+", "tomorrow", "13:00"},
  };
  answer_search("[]");
  const SeatClient client = new_client();
  for (const Case& c : cases) {
    JourneyCriteria criteria(client, c.origin, c.destination);
    if (c.time) criteria.with_time(*c.time);
    if (c.date) criteria.with_date(*c.date);
    ASSERT_TRUE(search(criteria).has_value()) << c.origin;

    const standin::RecordedRequest request = last_request();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/netbutik/search");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"criteria[0][DepartLocation]", c.origin_value},
        {"criteria[0][ArriveLocation]", c.destination_value},
        {"criteria[0][Direction]", "1"},
        {"criteria[0][SeatReservations]", "1"},
        {"criteria[0][Type]", "0"},
        {"criteria[0][SearchType]", "1"},
        {"criteria[0][JourneyId]", "0"},
        {"criteria[0][LimitTrainOnly]", "false"},
        {"criteria[0][SearchDate]", c.date_value},
        {"criteria[0][SearchTime]", c.time_value},
    };
    // Stops here on a wrong count, since the loop below indexes the received parts by the length
    // of the expected list.
    ASSERT_EQ(request.parts.size(), expected.size()) << c.origin;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const standin::Part& part = request.parts[i];
      EXPECT_EQ(part.name, expected[i].first);
      EXPECT_EQ(part.content, expected[i].second) << part.name;
      // One header, the name neither escaped nor encoded; no content type.
      EXPECT_THAT(part.headers, ElementsAre(Pair("Content-Disposition",
                                                 "form-data; name=\"" + expected[i].first + "\"")));
    }
  }
  // é goes as its UTF-8 bytes.
  EXPECT_EQ(server_.requests()[1].parts[0].content, "Malm\xC3\xB6+\xC3\xA9");
}

TEST_F(JourneySearchTest, UsesAFreshBoundaryForEachRequest) {
  answer_search("[]");
  // Both requests come from one const object, so a boundary kept and reused in the criteria or the
  // client would show up as two equal headers.
  const JourneyCriteria criteria(new_client(), "A", "B");
  ASSERT_TRUE(search(criteria).has_value());
  ASSERT_TRUE(search(criteria).has_value());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto first = header(requests[0], "Content-Type");
  const auto second = header(requests[1], "Content-Type");
  ASSERT_TRUE(first && second);
  EXPECT_THAT(*first, StartsWith("multipart/form-data; boundary="));
  EXPECT_THAT(*second, StartsWith("multipart/form-data; boundary="));
  EXPECT_NE(*first, *second);
  EXPECT_EQ(header(requests[0], "Content-Length"), std::to_string(requests[0].body.size()));
  // The criteria stay as they were.
  EXPECT_EQ(criteria.origin, "A");
  EXPECT_EQ(criteria.destination, "B");
  EXPECT_FALSE(criteria.time.has_value());
  EXPECT_FALSE(criteria.date.has_value());
}

TEST_F(JourneySearchTest, YieldsTheFirstResultBlockWhateverTheStatus) {
  // Each answer is an array holding one block. Dropping the first one's `]` and the second one's
  // `[` and putting a comma between them gives a single array of two blocks, told apart by their
  // journey ids 1 and 2.
  const std::string first = test_support::search_answer_json({test_support::journey_json(1, 10)});
  const std::string second = test_support::search_answer_json({test_support::journey_json(2, 20)});
  // Two blocks: the first is given, the second only decoded.
  answer_search(first.substr(0, first.size() - 1) + "," + second.substr(1), 404);
  // The 404 does not make this an error: a body that decodes is a result.
  const auto result = search(JourneyCriteria(new_client(), "A", "B"));
  ASSERT_TRUE(result.has_value()) << debug_string(result.error());
  ASSERT_TRUE(result->has_value());
  ASSERT_EQ((*result)->journeys.size(), 1u);
  EXPECT_EQ((*result)->journeys[0].id, 1u);
  EXPECT_EQ(debug_string((*result)->journeys[0]), test_support::journey_debug_line(1, 10));
}

TEST_F(JourneySearchTest, YieldsNoBlockForAnEmptyArray) {
  answer_search(" [ ] ");
  const auto result = search(JourneyCriteria(new_client(), "A", "B"));
  ASSERT_TRUE(result.has_value()) << debug_string(result.error());
  EXPECT_FALSE(result->has_value());
}

TEST_F(JourneySearchTest, DecodesTheBodyByItsCharset) {
  std::string latin1 = test_support::search_answer_json({test_support::journey_json()});
  // Swaps the five UTF-8 bytes for the three of ISO 8859-1, so the body is no longer valid UTF-8
  // and decodes only if the charset in the header is applied first.
  latin1.replace(latin1.find("Ærø"), std::string("Ærø").size(), "\xC6r\xF8");
  answer_search(latin1, 200, {{"Content-Type", "application/json; charset=iso-8859-1"}});
  const auto result = search(JourneyCriteria(new_client(), "A", "B"));
  ASSERT_TRUE(result.has_value()) << debug_string(result.error());
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->journeys.at(0).product_notifications.at(0).body, "Bikes ride free in Ærø");
}

TEST_F(JourneySearchTest, FailsAsDeserializeWhenTheAnswerDoesNotFit) {
  const std::string good = test_support::search_answer_json({test_support::journey_json()});
  // Column 18 is the closing brace of the second block: the good block's text ends with a line
  // break, so the added comma stands in column 1 and the brace 17 further on. Of the keys missing
  // there, `journeys` is the first in field order. The 500 case fails by its text, not its status:
  // `<` starts no JSON value.
  const struct {
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      // A fault in the second block fails the whole answer.
      {"[" + good.substr(1, good.size() - 2) + R"(, {"direction": 1}])", 200,
       R"(Deserialize(JsonError { message: "missing field `journeys`", line: )" +
           std::to_string(std::count(good.begin(), good.end(), '\n') + 1) + ", column: 18 })"},
      {"<html><body>Internal Server Error</body></html>", 500,
       R"(Deserialize(JsonError { message: "expected a value", line: 1, column: 1 }))"},
      {"", 200, R"(Deserialize(JsonError { message: "no JSON value", line: 1, column: 1 }))"},
  };
  for (const auto& c : cases) {
    // Removes the previous case's route so that only this case's body can be served.
    server_.clear_routes();
    answer_search(c.body, c.status);
    const auto result = search(JourneyCriteria(new_client(), "A", "B"));
    ASSERT_FALSE(result.has_value()) << c.body;
    EXPECT_EQ(debug_string(result.error()), c.error);
  }
}

TEST_F(JourneySearchTest, FailsAsHttpWhenNoAnswerArrives) {
  for (const auto close :
       {standin::Route::Close::kBeforeAnswer, standin::Route::Close::kAfterHalfBody}) {
    server_.clear_routes();
    standin::Route route;
    route.method = "POST";
    route.path = "/api/netbutik/search";
    // The body would decode if it arrived whole, so a failure here comes from the broken
    // connection.
    route.body = test_support::search_answer_json({test_support::journey_json()});
    route.close = close;
    server_.add_route(route);
    const auto result = search(JourneyCriteria(new_client(), "A", "B"));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<SeatError::Http>(result.error().variant))
        << debug_string(result.error());
  }
}

}  // namespace
}  // namespace kolvo
