/*
 * Drives the commands that compose a search, load a trip and save it, and checks the full output
 * of each session. A place text becomes a location query, the id of the stop found goes into the
 * trip query, and 'next' loads the trip that comes back. The expected strings therefore track two
 * pieces of state: the header line, repeated before each prompt while a field is set, and the
 * prompt itself, which is 'T> ' with a trip loaded and a number once a search has been pushed.
 */
#include "shell_fixture.h"

namespace vendra_shell_test {
namespace {

constexpr std::string_view kFreshStatus =
    "From: --\n  To: --\nTime: --\nDate: --\n\nCurrently loaded trip:\nnone\n\n";

class SearchCommandsTest : public ShellTest {
 protected:
  // The trip route answers only for ids 1 and 2, the ids given to North Square and Island Quay
  // here, so the stops and the trip query must change together. The second leg carries a later
  // date than the first, which lets the push test tell whose date is taken over.
  SearchCommandsTest() {
    stop("input=North+Square", "North Square", 1);
    stop("input=Island+Quay", "Island Quay", 2);
    stop("input=Harbour", "Harbour", 3);
    planner_xml("location", "input=Nowhere", "<LocationList/>");
    planner_xml(
        "trip", "originId=1&destId=2",
        trip_list_xml({leg_xml("Bus 5A", "BUS", "North Square", "10:15", "Harbour", "10:31") +
                       leg_xml("Bus 350S", "BUS", "Harbour", "10:35", "Island Quay", "11:05", "",
                               "11.07.20")}));
  }

  // Keeps the order of arrival and leaves out the start-up and trip requests. The queries stay raw
  // so that tests see how spaces are encoded.
  std::vector<std::string> location_queries() const {
    std::vector<std::string> queries;
    for (const auto& request : server_.requests()) {
      if (request.path == std::string(kPlannerPath) + "location")
        queries.push_back(request.raw_query);
    }
    return queries;
  }
};

TEST_F(SearchCommandsTest, StatusOnAFreshStart) {
  EXPECT_EQ(session("status\n"), "Connected!\n> " + std::string(kFreshStatus) + "> ");
}

TEST_F(SearchCommandsTest, PlaceTextsAreTheWordsJoinedBySingleSpaces) {
  // A bare 'from' still sends a search, with an empty input, so it needs an answer of its own. The
  // empty list leaves the origin unset, and no header is printed.
  planner_xml("location", "input=", "<LocationList/>");
  EXPECT_EQ(session("from\nfrom   North \t  Square  \nto Island Quay\n"),
            "Connected!\n> > North Square -> ?\n> North Square -> Island Quay\n> ");
  EXPECT_EQ(location_queries(),
            (std::vector<std::string>{"input=", "input=North+Square", "input=Island+Quay"}));
}

TEST_F(SearchCommandsTest, StatusShowsTheSearchAndTheLoadedTrip) {
  // Setting the time after 'next' changes the header but keeps the trip. Columns are padded to
  // their longest entry: 'Harbour' gets five spaces in front to match the 12 characters of 'North
  // Square', and 'Bus 5A' two behind to match 'Bus 350S'.
  EXPECT_EQ(session("from North Square\nto Island Quay\nnext\ntime 10:15\nstatus\n"),
            "Connected!\n> North Square -> ?\n> North Square -> Island Quay\n> "
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"
            "North Square -> Island Quay\nT> North Square -> Island Quay at 10:15\nT> "
            "From: North Square\n  To: Island Quay\nTime: 10:15\nDate: --\n\n"
            "Currently loaded trip:\n"
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"
            "North Square -> Island Quay at 10:15\nT> ");
}

TEST_F(SearchCommandsTest, LocPrintsTheFirstStopInDebugFormOrNone) {
  // The coordinate entry comes first and must be skipped. The stop's name is decoded from XML and
  // then escaped again for the debug form, and the id 0042 is read as the number 42.
  planner_xml("location", "input=Odd",
              R"(<LocationList><CoordLocation name="c" x="1" y="2" type="ADR"/>)"
              R"(<StopLocation name="Say &quot;hi&quot; \ there" x="-12" y="7" id="0042"/>)"
              R"(</LocationList>)");
  planner_xml("location", "input=Field",
              R"(<LocationList><CoordLocation name="c" x="1" y="2" type="ADR"/></LocationList>)");
  // Field has an answer without any stop and Nowhere an empty one; both count as None, not as a
  // failed request.
  EXPECT_EQ(session("loc Odd\nloc Field\nloc Nowhere\n"),
            "Connected!\n"
            "> Some(StopLocation { name: \"Say \\\"hi\\\" \\\\ there\", x: -12, y: 7, id: 42 })\n"
            "> None\n> None\n> ");
}

TEST_F(SearchCommandsTest, FailedLocationSearchSaysSoAndKeepsTheFields) {
  planner_xml("location", "input=Broken", "<html><body>oops</body>");
  // The failed 'from' keeps North Square as origin but unloads the trip, so the prompt falls back
  // from 'T> ' to '> ' and 'status' lists no trip.
  EXPECT_EQ(session("from North Square\nto Island Quay\nnext\nfrom Broken\nloc Broken\nstatus\n"),
            "Connected!\n> North Square -> ?\n> North Square -> Island Quay\n> "
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"
            "North Square -> Island Quay\nT> request failed. try again.\n"
            "North Square -> Island Quay\n> request failed. try again.\n"
            "North Square -> Island Quay\n> "
            "From: North Square\n  To: Island Quay\nTime: --\nDate: --\n\n"
            "Currently loaded trip:\nnone\n\n"
            "North Square -> Island Quay\n> ");
}

TEST_F(SearchCommandsTest, WhichCommandsKeepTheLoadedTrip) {
  // 'loc', 'time' and 'date' leave the trip loaded, while 'to' unloads it even when it finds no
  // stop. Time and date are kept as typed, without a check, so '9' and 'x y' show up in the
  // header.
  EXPECT_EQ(session("from North Square\nto Island Quay\nnext\nloc Harbour\ntime 9\ndate x y\n"
                    "to Nowhere\n"),
            "Connected!\n> North Square -> ?\n> North Square -> Island Quay\n> "
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"
            "North Square -> Island Quay\n"
            "T> Some(StopLocation { name: \"Harbour\", x: 12565000, y: 55673000, id: 3 })\n"
            "North Square -> Island Quay\nT> North Square -> Island Quay at 9\n"
            "T> North Square -> Island Quay at 9 on x y\n"
            // Nothing found for the place: the stop stays, the trip is unloaded.
            "T> North Square -> Island Quay at 9 on x y\n> ");
}

TEST_F(SearchCommandsTest, PushSavesTheSearchAndContinuesFromTheArrival) {
  // A push needs a loaded trip and uses it up: the last leg's stop, time and date (Island Quay,
  // 11:05, 11.07.20) become the new origin and start, the destination is cleared, and a second
  // push is refused. 'all' then prints the saved legs without the blank line that 'next' adds.
  // With no trip loaded, 'drop' prints nothing and the depth in the prompt stays at 1.
  EXPECT_EQ(session("push\nfrom North Square\nto Island Quay\nnext\npush\npush\nall\nstatus\n"
                    "drop\npop\n"),
            "Connected!\n"
            "> store a trip with the 'next' command before using 'push'\n"
            "> North Square -> ?\n> North Square -> Island Quay\n> "
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"
            "North Square -> Island Quay\nT> "
            "Island Quay -> ? at 11:05 on 11.07.20\n1> "
            "store a trip with the 'next' command before using 'push'\n"
            "Island Quay -> ? at 11:05 on 11.07.20\n1> "
            "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
            "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n"
            "Island Quay -> ? at 11:05 on 11.07.20\n1> "
            "From: Island Quay\n  To: --\nTime: 11:05\nDate: 11.07.20\n\n"
            "Currently loaded trip:\nnone\n\n"
            "Island Quay -> ? at 11:05 on 11.07.20\n1> "
            "Island Quay -> ? at 11:05 on 11.07.20\n1> not implemented\n"
            "Island Quay -> ? at 11:05 on 11.07.20\n1> ");
}

}  // namespace
}  // namespace vendra_shell_test
