/*
 * Checks how journey criteria are filled in, how criteria keys are spelled and how client errors
 * are rendered. Only the criteria test uses the fixture with its server, because criteria are
 * built from a client; the others call free functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "kolvo/seat_client.h"
#include "seat_server.h"

namespace kolvo {
namespace {

using SeatClientTest = kolvo_test::SeatServiceTest;

TEST_F(SeatClientTest, BuildsCriteriaWithOptionalTimeAndDate) {
  const SeatClient client = new_client();
  JourneyCriteria criteria(client, "Central Station", "Harbour");
  EXPECT_EQ(criteria.origin, "Central Station");
  EXPECT_EQ(criteria.destination, "Harbour");
  EXPECT_FALSE(criteria.time.has_value());
  EXPECT_FALSE(criteria.date.has_value());

  // The setters can be chained, and a later call replaces the earlier value, as the second
  // with_time shows.
  criteria.with_time("10:15").with_date("10.07.20");
  EXPECT_EQ(criteria.time, "10:15");
  EXPECT_EQ(criteria.date, "10.07.20");
  criteria.with_time("11:00");
  EXPECT_EQ(criteria.time, "11:00");

  const JourneyCriteria built = JourneyCriteria(client, "A", "B").with_date("2020-07-11");
  EXPECT_FALSE(built.time.has_value());
  EXPECT_EQ(built.date, "2020-07-11");
}

TEST(SeatClientNamesTest, MakesCriteriaKeys) {
  // The name goes between the brackets unchanged, and an empty one still gives a key.
  EXPECT_EQ(criteria_key("DepartLocation"), "criteria[0][DepartLocation]");
  EXPECT_EQ(criteria_key(""), "criteria[0][]");
}

TEST(SeatClientNamesTest, RendersErrorsWithTheirPayload) {
  // The status is not given here and renders as 0.
  EXPECT_EQ(debug_string(SeatError{SeatError::Http{base::HttpError{"connection \"refused\""}}}),
            R"(Http(HttpError { message: "connection \"refused\"", status: 0 }))");
  EXPECT_EQ(debug_string(SeatError{Deserialize{JsonError{"missing field `id`", 3, 7}}}),
            R"(Deserialize(JsonError { message: "missing field `id`", line: 3, column: 7 }))");
}

}  // namespace
}  // namespace kolvo
