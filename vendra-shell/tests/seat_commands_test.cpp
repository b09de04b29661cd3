/*
 * Tests the two commands that ask the booking service for seats, with one server playing both
 * planner and booking service. 'match' starts from the loaded trip, searches for journeys, picks
 * one by its departure and then requests its seats. 'kolvo' needs no trip: it searches with the
 * composed fields and takes the first journey. The tests compare the printed output and, where it
 * matters, the recorded booking requests, which arrive as a search followed by a seat request for
 * each command that gets that far.
 */
#include "shell_fixture.h"
#include "test_support/booking_answers.h"

namespace vendra_shell_test {
namespace {

using test_support::available_seats_json;
using test_support::journey_debug_line;
using test_support::journey_json;
using test_support::search_answer_json;
using test_support::seat_answer_json;

constexpr std::string_view kSearchPath = "/api/netbutik/search";

class SeatCommandsTest : public ShellTest {
 protected:
  // Defaults that a test may replace by registering the same route again before it calls
  // session(). Seats exist only for journey 17, so picking another journey shows up as a failure.
  SeatCommandsTest() {
    stop("input=Central+Station", "Central Station", 1);
    stop("input=Harbour", "Harbour", 2);
    trip("10.07.20", "10:15");
    seats(17, seat_answer_json({available_seats_json(2, 12), available_seats_json(1, 3)}));
  }

  // Date and time apply to the first leg's departure, the one 'match' reads. The second leg keeps
  // the default date of leg_xml.
  void trip(std::string_view date, std::string_view time) {
    planner_xml(
        "trip", "originId=1&destId=2",
        trip_list_xml({leg_xml("IC 12", "IC", "Central Station", time, "Lake", "11:00", "", date) +
                       leg_xml("Bus 3", "BUS", "Lake", "11:05", "Harbour", "11:30")}));
  }

  // The order of the journeys is part of the test, as both commands prefer the earlier of two that
  // fit.
  void journeys(const std::vector<std::string>& journeys, standin::Pairs headers = {}) {
    server_.add_route({.method = "POST",
                       .path = std::string(kSearchPath),
                       .headers = std::move(headers),
                       .body = search_answer_json(journeys)});
  }

  // The path has the search id 4711 built in, so a journey listed with another search id would not
  // reach this answer.
  void seats(std::uint32_t journey_id, std::string body) {
    server_.add_route(
        {.path = "/api/netbutik/journeys/4711/" + std::to_string(journey_id) + "/availableseats",
         .body = std::move(body)});
  }

  std::vector<standin::RecordedRequest> booking_requests() const {
    std::vector<standin::RecordedRequest> found;
    for (auto& request : server_.requests()) {
      if (request.path.starts_with(kBookingPath)) found.push_back(request);
    }
    return found;
  }

  // Reads one form field of the first search criterion. The marker for a missing part keeps it
  // apart from a part that was sent empty.
  static std::string part(const standin::RecordedRequest& request, std::string_view name) {
    for (const auto& p : request.parts) {
      if (p.name == "criteria[0][" + std::string(name) + "]") return p.content;
    }
    return "(absent)";
  }

  static constexpr std::string_view kStart = "from Central Station\nto Harbour\nnext\n";
  static constexpr std::string_view kHeader = "Central Station -> Harbour\n";
  // The expected output for kStart, up to and including the prompt at which the next command is
  // read, so a test can append that command's output directly. It must change along with kStart
  // and the default trip.
  std::string start_output() const {
    return "Connected!\n> Central Station -> ?\n> " + std::string(kHeader) +
           "> [1] Central Station [10:15] -- IC 12 -> [11:00] Lake\n"
           "[2]            Lake [11:05] -- Bus 3 -> [11:30] Harbour\n\n" +
           std::string(kHeader) + "T> ";
  }
};

TEST_F(SeatCommandsTest, MatchPicksTheFirstJourneyLeavingWithTheTripAndListsItsSeats) {
  // Journey 16 leaves a minute late. Journey 15 leaves at the same instant as the trip, since
  // 08:15 UTC is 10:15 at +02:00, but its own clock reads 08:15, so it is passed over. Journeys 17
  // and 18 both fit, and the earlier entry wins.
  journeys({journey_json(16, 4711, "2020-07-10T10:16:00+02:00"),
            journey_json(15, 4711, "2020-07-10T08:15:00Z"),
            journey_json(17, 4711, "2020-07-10T10:15:00+02:00"),
            journey_json(18, 4711, "2020-07-10T10:15:00+02:00")});
  EXPECT_EQ(session(std::string(kStart) + "match\n"),
            start_output() + journey_debug_line(17, 4711, "2020-07-10T10:15:00+02:00") +
                "\n12 seat(s) in class 2\n3 seat(s) in class 1\n" + std::string(kHeader) + "T> ");
  const auto requests = booking_requests();
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(part(requests[0], "DepartLocation"), "Central+Station");
  EXPECT_EQ(part(requests[0], "ArriveLocation"), "Harbour");
  // Date and time go out in the planner's own notation; only the comparison with the journeys
  // needs them parsed.
  EXPECT_EQ(part(requests[0], "SearchDate"), "10.07.20");
  EXPECT_EQ(part(requests[0], "SearchTime"), "10:15");
  EXPECT_EQ(requests[1].path, "/api/netbutik/journeys/4711/17/availableseats");
}

TEST_F(SeatCommandsTest, MatchComparesTheWallClockTimeInTheJourneysOwnOffset) {
  // 10:15 at -05:00 is 15:15 UTC, hours away from the trip in the test above, yet it matches
  // because offsets are ignored. The space and the offset without a colon are accepted too, and
  // printed in the normalized form.
  journeys({journey_json(17, 4711, "2020-07-10 10:15:00-0500")});
  EXPECT_EQ(session(std::string(kStart) + "match\n"),
            start_output() + journey_debug_line(17, 4711, "2020-07-10T10:15:00-05:00") +
                "\n12 seat(s) in class 2\n3 seat(s) in class 1\n" + std::string(kHeader) + "T> ");
}

TEST_F(SeatCommandsTest, MatchPrintsOneLinePerSeatEntryOrOneEmptyLine) {
  journeys({journey_json(17, 4711, "2020-07-10T10:15:00+02:00")});
  // The journey line comes out in each case, since it is printed before the seats are known. An
  // empty list gives an empty line, whereas an entry with 0 seats still gets a line of its own.
  for (const auto& [body, lines] :
       {std::pair<std::string, std::string>{seat_answer_json({}), "\n"},
        {seat_answer_json({available_seats_json(1, 0)}), "0 seat(s) in class 1\n"},
        {"<html>busy</html>", "seat request failed\n"}}) {
    seats(17, body);
    EXPECT_EQ(session(std::string(kStart) + "match\n"),
              start_output() + journey_debug_line(17, 4711, "2020-07-10T10:15:00+02:00") + "\n" +
                  lines + std::string(kHeader) + "T> ");
  }
}

TEST_F(SeatCommandsTest, MatchFailures) {
  const std::string leading = start_output();
  struct Case {
    std::string_view trip_date;
    std::string answer;
    std::string line;
  };
  // The last two dates fail before any journey is compared: 31.02.20 has the right shape but names
  // no day, and 10-07-20 has the wrong separators. A bare empty array counts as a failed request
  // here, while 'kolvo' reads it as a search without journeys.
  const Case cases[] = {
      {"10.07.20", search_answer_json({journey_json(17, 4711, "2020-07-10T10:16:00+02:00")}),
       "unable to find matching journey\n"},
      {"10.07.20", search_answer_json({}), "unable to find matching journey\n"},
      {"10.07.20", "[]", "request failed. try again.\n"},
      {"10.07.20", "<html>down</html>", "request failed. try again.\n"},
      {"31.02.20", search_answer_json({journey_json()}),
       "unable to read the trip's departure date or time\n"},
      {"10-07-20", search_answer_json({journey_json()}),
       "unable to read the trip's departure date or time\n"},
  };
  for (const auto& c : cases) {
    trip(c.trip_date, "10:15");
    server_.add_route({.method = "POST", .path = std::string(kSearchPath), .body = c.answer});
    const auto output = session(std::string(kStart) + "match\n");
    // The first 'T> ' is the prompt at which 'match' is read; adding 3 skips it, so only the
    // output of that command is compared.
    EXPECT_EQ(output.substr(output.find("T> ") + 3), c.line + std::string(kHeader) + "T> ")
        << c.answer;
  }
}

TEST_F(SeatCommandsTest, MatchWithoutTripMakesNoRequest) {
  EXPECT_EQ(session("match\n"),
            "Connected!\n> store a trip with the 'next' command before attempting a match\n> ");
  EXPECT_TRUE(booking_requests().empty());
}

TEST_F(SeatCommandsTest, TheSearchCookieGoesWithTheSeatRequestOfTheSameCommandOnly) {
  journeys({journey_json(17, 4711, "2020-07-10T10:15:00+02:00")},
           {{"Set-Cookie", "session=abc; Path=/api/netbutik/"}});
  // Two matches in one run give the order search, seats, search, seats. The empty cookie on the
  // third request shows that the second command starts without the first one's session.
  session(std::string(kStart) + "match\nmatch\n");
  const auto requests = booking_requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].cookie, "");
  EXPECT_EQ(requests[1].cookie, "session=abc");
  EXPECT_EQ(requests[2].cookie, "");
  EXPECT_EQ(requests[3].cookie, "session=abc");
}

TEST_F(SeatCommandsTest, KolvoLooksUpTheFirstJourneyForTheComposedSearch) {
  journeys({journey_json(17), journey_json(18)});
  // 'kolvo' prints all entries as one debug list, unlike the line per entry of 'match'.
  const std::string seat_list =
      "[AvailableSeats { search_id: 4711, journey_id: 17, ticket_class: 2, available_seats: 12, "
      "price: Number(49), stretch_ids: [1] }, AvailableSeats { search_id: 4711, journey_id: 17, "
      "ticket_class: 1, available_seats: 3, price: Number(49), stretch_ids: [1] }]";
  // The first two 'kolvo' are refused for a missing origin and destination and send nothing, so
  // the four requests counted below belong to the last two.
  EXPECT_EQ(session("kolvo\nfrom Central Station\nkolvo\nto Harbour\nkolvo\ntime 9:00\n"
                    "date 2020-07-11\nkolvo\n"),
            "Connected!\n> specify an origin with the 'from' command before making a search\n"
            "> Central Station -> ?\n"
            "> specify an destination with the 'to' command before making a search\n"
            "Central Station -> ?\n> " +
                std::string(kHeader) + "> " + journey_debug_line() + "\n" + seat_list + "\n" +
                std::string(kHeader) + "> Central Station -> Harbour at 9:00\n" +
                "> Central Station -> Harbour at 9:00 on 2020-07-11\n> " + journey_debug_line() +
                "\n" + seat_list + "\nCentral Station -> Harbour at 9:00 on 2020-07-11\n> ");
  const auto requests = booking_requests();
  ASSERT_EQ(requests.size(), 4u);
  // What is sent when neither date nor time has been set. Typed values go out unchanged, as the
  // 9:00 without a leading zero shows further down.
  EXPECT_EQ(part(requests[0], "SearchDate"), "2020-07-10");
  EXPECT_EQ(part(requests[0], "SearchTime"), "13:00");
  EXPECT_EQ(part(requests[2], "SearchDate"), "2020-07-11");
  EXPECT_EQ(part(requests[2], "SearchTime"), "9:00");
}

TEST_F(SeatCommandsTest, KolvoFailures) {
  struct Case {
    std::string search;
    std::string seats;
    std::string line;
  };
  // The first three cases end at the search, so their seat body plays no part. In the last one
  // only the failure line appears: 'kolvo' does not print the journey when its seats cannot be
  // read, whereas 'match' does.
  const Case cases[] = {
      {"[]", "", "no journeys found\n"},
      {search_answer_json({}), "", "no journeys found\n"},
      {"{}", "", "request failed. try again.\n"},
      {search_answer_json({journey_json()}), "{}", "seat request failed\n"},
  };
  for (const auto& c : cases) {
    server_.add_route({.method = "POST", .path = std::string(kSearchPath), .body = c.search});
    seats(17, c.seats);
    EXPECT_EQ(session("from Central Station\nto Harbour\nkolvo\n"),
              "Connected!\n> Central Station -> ?\n> " + std::string(kHeader) + "> " + c.line +
                  std::string(kHeader) + "> ")
        << c.search;
  }
}

}  // namespace
}  // namespace vendra_shell_test
