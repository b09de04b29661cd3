/*
 * Runs whole shell sessions on the trip commands and compares the complete output, prompts
 * included, with the expected text. The fixture's constructor registers the stop, trip and detail
 * answers with the local server; a test that needs another answer registers it before it calls
 * session(). The prompt itself carries state: "> " until a search has loaded a trip, "T> " from
 * then on, so a wrong prompt fails the comparison too.
 */
#include "shell_fixture.h"

namespace vendra_shell_test {
namespace {

class TripCommandsTest : public ShellTest {
 protected:
  // The ids 1 and 2 given to the stops come back as originId and destId in the trip query, so
  // these must agree.
  TripCommandsTest() {
    stop("input=North+Square", "North Square", 1);
    stop("input=Island+Quay", "Island Quay", 2);
    const std::string detail = server_.origin() + "/journey?id=";
    // Three trips, of three, one and one legs. In the first trip, legs 1 and 2 refer to details
    // id=1 and id=2, while the walk has no reference. Only id=2 gets a route below, so "details 2"
    // succeeds, "details 1" fails at the server and "details 3" has nothing to ask for.
    planner_xml(
        "trip", "originId=1&destId=2",
        trip_list_xml(
            {leg_xml("Bus 5A", "BUS", "North Square", "10:15", "Harbour", "10:31", detail + "1") +
                 leg_xml("Bus 350S", "BUS", "Harbour", "10:35", "Island Quay", "11:05",
                         detail + "2") +
                 leg_xml("Walk", "WALK", "Island Quay", "11:06", "Pier", "11:10"),
             leg_xml("IC 12", "IC", "North Square", "11:00", "Island Quay", "11:40"),
             leg_xml("Ferry", "F", "North Square", "12:00", "Island Quay", "12:30")}));
    server_.add_route({.path = "/journey",
                       .query = "id=2",
                       .headers = {{"Content-Type", "text/xml"}},
                       .body = R"(<JourneyDetail>
  <Stop name="Harbour" x="1" y="2" routeIdx="1" depTime="10:35"/>
  <Stop name="Lighthouse Road" x="1" y="2" routeIdx="2" arrTime="10:48" depTime="10:49" rtDepTime="10:51"/>
  <Stop name="Island Quay" x="1" y="2" routeIdx="3" arrTime="11:05" rtArrTime="11:07"/>
  <Note text="Bus"/>
</JourneyDetail>)"});
  }

  // Origins are right-aligned to the longest name and line names padded to "Bus 350S". There is no
  // final line feed, so expectations add "\n\n" themselves.
  static constexpr std::string_view kTable =
      "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
      "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n"
      "[3]  Island Quay [11:06] -- Walk     -> [11:10] Pier";
  static constexpr std::string_view kStart = "from North Square\nto Island Quay\n";
  // Ends with the prompt, so what a test appends starts with the reply to its own first command.
  static constexpr std::string_view kStartOutput =
      "Connected!\n> North Square -> ?\n> North Square -> Island Quay\n> ";
  static constexpr std::string_view kHeader = "North Square -> Island Quay\n";
};

// Where a real-time value differs, the planned time is struck through with tildes, as in "~10:49~
// 10:51"; a missing time shows as "--". The trip's table is printed again after the stops.
TEST_F(TripCommandsTest, DetailsShowsTheLegsStopsThenTheTrip) {
  EXPECT_EQ(session(std::string(kStart) + "next\ndetails 2\n"),
            std::string(kStartOutput) + std::string(kTable) + "\n\n" + std::string(kHeader) +
                "T> Harbour [10:35] --(Bus)-> [11:05] Island Quay\n"
                " 1 | Harbour                            --        10:35\n"
                " 2 | Lighthouse Road                 10:48 ~10:49~ 10:51\n"
                " 3 | Island Quay              ~11:05~ 11:07           --\n\n" +
                std::string(kTable) + "\n\n" + std::string(kHeader) + "T> ");
}

// With neither place set, only the origin is asked for. No route line precedes the prompt until a
// place is set.
TEST_F(TripCommandsTest, TripSearchNeedsOriginThenDestination) {
  EXPECT_EQ(session("next\nnexts extra words\nfrom North Square\nnext\n"),
            "Connected!\n"
            "> specify an origin with the 'from' command before making a search\n"
            "> specify an origin with the 'from' command before making a search\n"
            "> North Square -> ?\n"
            "> specify an destination with the 'to' command before making a search\n"
            "North Square -> ?\n> ");
}

// An empty trip list and an answer that is not a trip list get different messages, but the prompt
// stays "T> " after both. "next more" also shows that extra words are ignored, and "time x" that
// the time reaches the query unchecked.
TEST_F(TripCommandsTest, FailedOrEmptySearchKeepsTheLoadedTrip) {
  planner_xml("trip", "originId=1&destId=2&time=23%3A00", "<TripList/>");
  planner_xml("trip", "originId=1&destId=2&time=x", "<html><body>error</body></html>");
  EXPECT_EQ(session(std::string(kStart) + "next more\ntime 23:00\nnext\ntime x\nnext\n"),
            std::string(kStartOutput) + std::string(kTable) + "\n\n" + std::string(kHeader) +
                "T> North Square -> Island Quay at 23:00\n"
                "T> no trips satisfied the search\nNorth Square -> Island Quay at 23:00\n"
                "T> North Square -> Island Quay at x\n"
                "T> request failed. try again.\nNorth Square -> Island Quay at x\nT> ");
}

// "details 3" tells which trip was loaded: only the first has a third leg, the walk without a
// reference. Had another trip been loaded, index 3 would be out of range.
TEST_F(TripCommandsTest, NextsPrintsEveryTripAndLoadsTheFirst) {
  const auto output = session(std::string(kStart) + "nexts\ndetails 3\n");
  EXPECT_EQ(output, std::string(kStartOutput) + std::string(kTable) +
                        "\n\n"
                        "[1] North Square [11:00] -- IC 12 -> [11:40] Island Quay\n\n"
                        "[1] North Square [12:00] -- Ferry -> [12:30] Island Quay\n\n" +
                        std::string(kHeader) + "T> no journey details\n" + std::string(kHeader) +
                        "T> ");
}

// Text that is no number is told apart from a number outside 1..3. 18446744073709551615 is the
// largest 64-bit unsigned value, so it parses and is out of range; one more overflows and counts
// as invalid, like "2x".
TEST_F(TripCommandsTest, DetailsRefusesWhatIsNotALegOfTheTrip) {
  EXPECT_EQ(session("details 1\n" + std::string(kStart) +
                    "next\ndetails\ndetails   \ndetails -1\ndetails 2x\ndetails ++2\ndetails +\n"
                    "details 0\ndetails 4\ndetails 18446744073709551615\n"
                    "details 18446744073709551616\ndetails 1\n"),
            "Connected!\n> 'details' can only be when a search has been made\n"
            "> North Square -> ?\n> North Square -> Island Quay\n> " +
                std::string(kTable) + "\n\n" + std::string(kHeader) + "T> no argument given\n" +
                std::string(kHeader) + "T> no argument given\n" + std::string(kHeader) +
                "T> invalid index\n" + std::string(kHeader) + "T> invalid index\n" +
                std::string(kHeader) + "T> invalid index\n" + std::string(kHeader) +
                "T> invalid index\n" + std::string(kHeader) +
                "T> no such leg in journey. valid indices are 1..3\n" + std::string(kHeader) +
                "T> no such leg in journey. valid indices are 1..3\n" + std::string(kHeader) +
                "T> no such leg in journey. valid indices are 1..3\n" + std::string(kHeader) +
                "T> invalid index\n" + std::string(kHeader) +
                // Leg 1's journey detail has no route at the stand-in: an empty 404.
                "T> request to server failed. try again.\n" + std::string(kHeader) + "T> ");
}

TEST_F(TripCommandsTest, DetailsWithPlusSignAndStopsWithoutRouteIndex) {
  // Takes the place of the fixture's answer for the same path and query.
  server_.add_route({.path = "/journey",
                     .query = "id=2",
                     .body = R"(<JourneyDetail><Stop name="Harbour" x="1" y="2" arrTime=""
 rtArrTime="10:30" depTime="10:35"/><Stop name="A stop with a name longer than the column" x="1"
 y="2" routeIdx="12345" arrTime="10:40"/><Note text="n"/></JourneyDetail>)"});
  // "+2" is read as 2. A missing route index leaves its column blank, an empty planned arrival
  // prints "--" even though a real-time one is given, and an overlong name or index widens its row
  // instead of being cut.
  EXPECT_EQ(session(std::string(kStart) + "next\ndetails +2 more\n"),
            std::string(kStartOutput) + std::string(kTable) + "\n\n" + std::string(kHeader) +
                "T> Harbour [10:35] --(Bus)-> [11:05] Island Quay\n"
                "   | Harbour                            --        10:35\n"
                "12345 | A stop with a name longer than the column        10:40           --\n\n" +
                std::string(kTable) + "\n\n" + std::string(kHeader) + "T> ");
}

// The answer is well-formed XML, yet without stops it gets the same message as a failed request,
// and the table is not printed again.
TEST_F(TripCommandsTest, JourneyDetailWithoutStopsIsAFailedRequest) {
  server_.add_route({.path = "/journey",
                     .query = "id=2",
                     .body = R"(<JourneyDetail><Note text="n"/></JourneyDetail>)"});
  EXPECT_EQ(session(std::string(kStart) + "next\ndetails 2\n"),
            std::string(kStartOutput) + std::string(kTable) + "\n\n" + std::string(kHeader) +
                "T> request to server failed. try again.\n" + std::string(kHeader) + "T> ");
}

TEST_F(TripCommandsTest, TripQuerySendsTimeAndDateOnlyWhenSet) {
  // An empty list will do, because only the queries sent are checked. The colon is
  // percent-encoded, the dots are not.
  planner_xml("trip", "originId=1&destId=2&time=10%3A15&date=10.07.20", trip_list_xml({}));
  session(std::string(kStart) + "next\ntime 10:15\ndate 10.07.20\nnext\n");
  std::vector<std::string> queries;
  for (const auto& request : server_.requests()) {
    // Looking up the stops also sends requests to this server, so only the trip path is kept.
    if (request.path == std::string(kPlannerPath) + "trip") queries.push_back(request.raw_query);
  }
  EXPECT_EQ(queries, (std::vector<std::string>{"originId=1&destId=2",
                                               "originId=1&destId=2&time=10%3A15&date=10.07.20"}));
}

TEST_F(TripCommandsTest, LegTypeLabels) {
  const std::pair<std::string_view, std::string_view> labels[] = {
      {"IC", "IC"},   {"LYN", "Lyn"},     {"REG", "Re"},    {"S", "S=tog"},    {"TOG", "Tog"},
      {"BUS", "Bus"}, {"EXB", "X-bus"},   {"NB", "NB"},     {"TB", "TB"},      {"F", "F"},
      {"M", "Metro"}, {"LET", "Letbane"}, {"WALK", "Gang"}, {"BIKE", "Cykel"}, {"CAR", "Bil"}};
  for (const auto& [code, label] : labels) {
    // Each pass replaces the trip answer and starts a new session. The reference must be id=2, the
    // one with a route, or no heading would be printed. For EXB the heading is "A [1] --(X-bus)->
    // [2] B".
    planner_xml("trip", "originId=1&destId=2",
                trip_list_xml(
                    {leg_xml("L", code, "A", "1", "B", "2", server_.origin() + "/journey?id=2")}));
    const auto output = session(std::string(kStart) + "next\ndetails 1\n");
    EXPECT_NE(output.find("A [1] --(" + std::string(label) + ")-> [2] B\n"), std::string::npos)
        << code;
  }
}

}  // namespace
}  // namespace vendra_shell_test
