#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "standin/server.h"
#include "vendra/planner_client.h"

namespace vendra {
namespace {

using testing::client_for;
using testing::kBasePath;
using testing::xml_route;

// A coordinate comes before the two stops, so a search for the first stop has to pass over an
// entry. The first id has leading zeros, which are gone once it is read as a number.
constexpr const char* kLocationAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<LocationList>
  <CoordLocation name="Harbour Road 1" x="12565000" y="55673000" type="ADR"/>
  <StopLocation name="North Square St." x="12565" y="55673" id="0008600626"/>
  <StopLocation name="North Square East" x="12566" y="55674" id="8600627"/>
</LocationList>)";

// HTML in place of an answer. It holds two faults for an XML reader, unexpected elements and an
// unclosed <br>, and which one is reported depends on how the decoder in use treats unknown
// elements.
constexpr const char* kErrorPage = R"(<!DOCTYPE html>
<html><head><title>Internal error</title></head><body><p>Try again<br></p></body></html>)";

// The pairs of a raw query, in a fixed order: the planner takes them in any.
std::vector<std::string> pairs_of(const std::string& raw_query) {
  std::vector<std::string> pairs;
  std::size_t start = 0;
  // The bound includes size() so that the text after the last & is kept. For "a=1&b=2" the first
  // round cuts at 3 and restarts at 4, the second cuts at 7 and sets start to 8, which ends the
  // loop. An empty query gives one empty pair.
  while (start <= raw_query.size()) {
    const auto amp = std::min(raw_query.find('&', start), raw_query.size());
    pairs.push_back(raw_query.substr(start, amp - start));
    start = amp + 1;
  }
  // Expected lists must therefore be written in sorted order.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Asks for the kind of failure alone, for cases where the wording of the transport error is not
// fixed by the test.
bool is_http_failure(const PlannerError& error) {
  return std::holds_alternative<PlannerError::Http>(error.variant);
}

// Gives each test its own server and client, so routes and recorded requests do not carry over
// from one test to the next.
class PlannerClientTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a server that did not start.
  void SetUp() override { ASSERT_EQ(server_.start_error(), ""); }

  // Path and query of the one request recorded. With any other number it returns a text that
  // matches no path, such as "requests sent: 2", so the caller's comparison fails and shows the
  // count.
  std::string only_query() const {
    const auto requests = server_.requests();
    if (requests.size() != 1) return "requests sent: " + std::to_string(requests.size());
    return requests[0].path + "?" + requests[0].raw_query;
  }

  // Must stay ahead of client_: members are built in declaration order, and the client's
  // initializer reads this server's origin and certificate.
  standin::Server server_;
  PlannerClient client_ = client_for(server_);
};

TEST_F(PlannerClientTest, SearchLocationSendsThePlaceTextFormEncoded) {
  server_.add_route(xml_route("location", kLocationAnswer));
  // The encoding is that of HTML forms: a blank becomes +, the characters * - . _ stay, and ~ and
  // the apostrophe are escaped. Other characters go out as their UTF-8 bytes, ø as %C3%B8. An
  // empty place is still sent, as `input=`.
  const struct {
    const char* place;
    const char* query;
  } cases[] = {
      {"North Square", "/bin/rest.exe/location?input=North+Square"},
      {"Tom & Jerry's", "/bin/rest.exe/location?input=Tom+%26+Jerry%27s"},
      {"Køge", "/bin/rest.exe/location?input=K%C3%B8ge"},
      {"a+b=c/d?*-._~", "/bin/rest.exe/location?input=a%2Bb%3Dc%2Fd%3F*-._%7E"},
      {"", "/bin/rest.exe/location?input="},
  };
  for (const auto& c : cases) {
    // only_query accepts a single recorded request, so the one from the previous row has to go.
    server_.clear_requests();
    const auto found = client_.search_location(c.place).get();
    ASSERT_TRUE(found) << debug_string(found.error());
    EXPECT_EQ(only_query(), c.query);
  }
}

TEST_F(PlannerClientTest, SearchLocationYieldsTheFirstStopOrNothing) {
  // The result has two layers: the outer one tells whether the search worked, the inner one
  // whether it found a stop. A list of coordinates alone is a search that worked and found none.
  const struct {
    const char* answer;
    std::optional<StopLocation> stop;
  } cases[] = {
      {kLocationAnswer,
       StopLocation{.name = "North Square St.", .x = 12565, .y = 55673, .id = 8600626}},
      {R"(<LocationList><CoordLocation name="a" x="1" y="2" type="POI"/></LocationList>)",
       std::nullopt},
      // An answer holding no location at all is "nothing found" too.
      {"<LocationList/>", std::nullopt},
      {"<LocationList>\n</LocationList>", std::nullopt},
  };
  for (const auto& c : cases) {
    server_.add_route(xml_route("location", c.answer));
    const auto found = client_.search_location("North").get();
    ASSERT_TRUE(found) << debug_string(found.error());
    EXPECT_EQ(*found, c.stop) << c.answer;
  }
}

// The first stop, all stops and the stops' names are what one answer,
// read whole, gives: a fault in any entry, even past the first stop, fails
// each alike.
TEST_F(PlannerClientTest, EachLocationSearchReadsTheWholeAnswer) {
  // Each row gives one answer and the text expected from each of the three searches, either the
  // records or the failure. In the mismatched-tag row, 14 characters of root tag, 43 of the first
  // stop and 42 of the second come before `</`, so column 102 is the first letter of the closing
  // name.
  const struct {
    const char* answer;
    const char* first;
    const char* all;
    const char* names;
  } cases[] = {
      {R"(<LocationList><CoordLocation name="c" x="1" y="2" type="POI"/>
          <StopLocation name="a" x="1" y="2" id="3"/><CoordLocation name="d" x="1" y="2" type=""/>
          <StopLocation name="b" x="4" y="5" id="6"/></LocationList>)",
       R"(Some(StopLocation { name: "a", x: 1, y: 2, id: 3 }))",
       R"(StopLocation { name: "a", x: 1, y: 2, id: 3 } StopLocation { name: "b", x: 4, y: 5, id: 6 } )",
       "a b "},
      {R"(<LocationList><StopLocation name="a" x="1" y="2" id="3"/>
          <StopLocation name="b" x="4" y="5"/></LocationList>)",
       "missing field `id`", "missing field `id`", "missing field `id`"},
      {R"(<LocationList><StopLocation name="a" x="1" y="2" id="3"/>
          <CoordLocation name="b" x="4" y="5"/></LocationList>)",
       "missing field `type`", "missing field `type`", "missing field `type`"},
      {R"(<LocationList><StopLocation name="a" x="1" y="2" id="3"/><Address/></LocationList>)",
       "unknown location `Address`, expected StopLocation or CoordLocation",
       "unknown location `Address`, expected StopLocation or CoordLocation",
       "unknown location `Address`, expected StopLocation or CoordLocation"},
      {R"(<LocationList><StopLocation name="a" x="1" y="2" id="3"/><StopLocation name="b" x="4" y="5" id="6"></LocationList>)",
       "XML error at line 1, column 102: mismatched tag",
       "XML error at line 1, column 102: mismatched tag",
       "XML error at line 1, column 102: mismatched tag"},
      {"<LocationList/>", "None", "", ""},
  };
  // std::get throws when the error is of another kind, so an Http failure cannot pass for a
  // decoding one.
  const auto failure = [](const PlannerError& error) {
    return std::get<XMLDeserialize>(error.variant).error.message;
  };
  for (const auto& c : cases) {
    server_.add_route(xml_route("location", c.answer));
    // Three separate requests to the same route, so the three results can be compared against one
    // answer.
    const auto first = client_.search_location("North").get();
    const auto all = client_.search_stops("North").get();
    const auto names = client_.search_stop_names("North").get();
    std::string all_text;
    // Records are joined into one string with a blank after each, which lets the same column of
    // the table hold either records or a message. No stops gives an empty string.
    if (all) {
      for (const auto& stop : *all) all_text += debug_string(stop) + " ";
    }
    std::string names_text;
    if (names) {
      for (const auto& name : *names) names_text += name + " ";
    }
    // Three outcomes in one text: the message when the search failed, Some(...) when it found a
    // stop, and None when it worked but found nothing.
    EXPECT_EQ(!first ? failure(first.error())
                     : (*first ? "Some(" + debug_string(**first) + ")" : std::string("None")),
              c.first)
        << c.answer;
    EXPECT_EQ(all ? all_text : failure(all.error()), c.all) << c.answer;
    EXPECT_EQ(names ? names_text : failure(names.error()), c.names) << c.answer;
  }
}

TEST_F(PlannerClientTest, SearchLocationFailures) {
  // The status of 500 is not what fails the search: the error expected is the decoder's complaint
  // about the page.
  server_.add_route(xml_route("location", kErrorPage, 500));
  auto found = client_.search_location("North").get();
  ASSERT_FALSE(found);
  // The page's head is taken for a location.
  EXPECT_EQ(debug_string(found.error()),
            "XMLDeserialize(XmlError { message: \"unknown location `head`, expected StopLocation "
            "or CoordLocation\" })");

  server_.add_route(
      xml_route("location", R"(<LocationList><Address name="a" x="1" y="2"/></LocationList>)"));
  found = client_.search_location("North").get();
  ASSERT_FALSE(found);
  EXPECT_EQ(debug_string(found.error()),
            "XMLDeserialize(XmlError { message: \"unknown location `Address`, expected "
            "StopLocation or CoordLocation\" })");

  // Half of a good answer is still a failure of the transfer, not a list that ends early or an XML
  // error.
  auto cut = xml_route("location", kLocationAnswer);
  cut.close = standin::Route::Close::kAfterHalfBody;
  server_.add_route(cut);
  found = client_.search_location("North").get();
  ASSERT_FALSE(found);
  EXPECT_TRUE(is_http_failure(found.error())) << debug_string(found.error());
}

TEST_F(PlannerClientTest, ABodyCutAfterTheAnswerWasRefusedIsTheTransfersFailure) {
  // The refusal comes early; the cut, at half the body, only later.
  const std::string body = "<TripList><Trip></Trip>" + std::string(100'000, ' ') + "</TripList>";
  auto cut = xml_route("trip", body);
  cut.close = standin::Route::Close::kAfterHalfBody;
  server_.add_route(cut);
  const auto trips = client_.search_trips({.originId = 1, .destId = 2}).get();
  ASSERT_FALSE(trips);
  // The body is 23 + 100000 + 11 = 100034 bytes, of which half, 50017, are sent and 50017 remain.
  // Subtracting the rounded-down half keeps the sum right for an odd length too. The status of 200
  // is reported because it arrived before the cut.
  EXPECT_EQ(debug_string(trips.error()), "Http(HttpError { message: \"transfer closed with " +
                                             std::to_string(body.size() - body.size() / 2) +
                                             " bytes remaining to read\", status: 200 })");

  // The same body sent in full shows the refusal that the cut transfer took precedence over.
  server_.add_route(xml_route("trip", body));
  const auto whole = client_.search_trips({.originId = 1, .destId = 2}).get();
  ASSERT_FALSE(whole);
  EXPECT_EQ(debug_string(whole.error()),
            "XMLDeserialize(XmlError { message: \"trip without legs\" })");
}

TEST_F(PlannerClientTest, SearchStopsYieldsEveryStopInOrderOnTheSameRequest) {
  server_.add_route(xml_route("location", kLocationAnswer));
  const auto found = client_.search_stops("Køge").get();
  ASSERT_TRUE(found) << debug_string(found.error());
  EXPECT_EQ(*found, (std::vector<StopLocation>{
                        {.name = "North Square St.", .x = 12565, .y = 55673, .id = 8600626},
                        {.name = "North Square East", .x = 12566, .y = 55674, .id = 8600627}}));
  // Checked before the later searches, since only_query would otherwise count their requests as
  // well.
  EXPECT_EQ(only_query(), "/bin/rest.exe/location?input=K%C3%B8ge");

  // An empty list is a success with no stops here, although decode_location_list itself treats it
  // as a failure.
  server_.add_route(xml_route("location", "<LocationList/>"));
  const auto none = client_.search_stops("North").get();
  ASSERT_TRUE(none) << debug_string(none.error());
  EXPECT_EQ(*none, std::vector<StopLocation>{});

  server_.add_route(xml_route("location", kErrorPage, 500));
  const auto failed = client_.search_stops("North").get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(debug_string(failed.error()),
            "XMLDeserialize(XmlError { message: \"unknown location `head`, expected StopLocation "
            "or CoordLocation\" })");
}

TEST_F(PlannerClientTest, AnswerTextFollowsTheDeclaredCharset) {
  // The byte \xF8 is ø in ISO-8859-1 but is not valid UTF-8, so the name can be read only if the
  // charset in the header wins over the encoding in the XML declaration.
  auto route = xml_route("location",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LocationList>"
                         "<StopLocation name=\"K\xF8ge St.\" x=\"1\" y=\"2\" id=\"3\"/>"
                         "</LocationList>");
  // Replaces the header that xml_route sets, which declares UTF-8.
  route.headers = {{"Content-Type", "text/xml; charset=ISO-8859-1"}};
  server_.add_route(route);
  const auto found = client_.search_location("Køge").get();
  ASSERT_TRUE(found) << debug_string(found.error());
  ASSERT_TRUE(*found);
  // The name is handed out as UTF-8, whatever charset the answer came in.
  EXPECT_EQ((*found)->name, "Køge St.");
}

TEST_F(PlannerClientTest, SearchTripsSendsIdsAndOnlyTheTextsGiven) {
  server_.add_route(xml_route("trip", "<TripList/>"));
  // A time or date that is not given leaves no pair at all, while one given as empty text is sent
  // as `time=`. Ids cover zero, negative numbers and both ends of the signed 64-bit range.
  const struct {
    TripQuery query;
    std::vector<std::string> pairs;
  } cases[] = {
      {{.originId = 8600626, .destId = 8600627}, {"destId=8600627", "originId=8600626"}},
      {{.originId = -42, .destId = 0, .time = "10:15", .date = "03.04.24"},
       {"date=03.04.24", "destId=0", "originId=-42", "time=10%3A15"}},
      {{.originId = INT64_MAX, .destId = INT64_MIN, .time = "", .date = "in 2 days"},
       {"date=in+2+days", "destId=-9223372036854775808", "originId=9223372036854775807", "time="}},
  };
  for (const auto& c : cases) {
    server_.clear_requests();
    const auto trips = client_.search_trips(c.query).get();
    ASSERT_TRUE(trips) << debug_string(trips.error());
    // A trip list without trips decodes to an empty list.
    EXPECT_TRUE(trips->empty());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/bin/rest.exe/trip");
    EXPECT_EQ(pairs_of(requests[0].raw_query), c.pairs) << requests[0].raw_query;
  }
}

TEST_F(PlannerClientTest, IdsFoundWithLeadingZerosAreSentWithout) {
  server_.add_route(xml_route("location", kLocationAnswer));
  server_.add_route(xml_route("trip", "<TripList/>"));
  // Takes an id through both calls: "0008600626" in the answer is held as the number 8600626, and
  // that is what the trip request must carry.
  const auto from = client_.search_location("North").get();
  // Both layers are checked, the result and the stop inside it, because the next call dereferences
  // both.
  ASSERT_TRUE(from && *from);
  // Drops the location request, so that the trip request is the one left to count.
  server_.clear_requests();
  ASSERT_TRUE(client_.search_trips({.originId = (*from)->id, .destId = (*from)->id}).get());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(pairs_of(requests[0].raw_query),
            (std::vector<std::string>{"destId=8600626", "originId=8600626"}));
}

TEST_F(PlannerClientTest, SearchTripsDecodesTheBodyWhateverTheStatus) {
  // A good answer under a 500 status still gives its trips, compared here with decoding the same
  // text directly.
  server_.add_route(xml_route("trip", testing::kTripAnswer, 500));
  const auto trips = client_.search_trips({.originId = 1, .destId = 2}).get();
  ASSERT_TRUE(trips) << debug_string(trips.error());
  EXPECT_EQ(*trips, *decode_trip_list(testing::kTripAnswer));

  server_.add_route(xml_route("trip", kErrorPage, 500));
  const auto page = client_.search_trips({.originId = 1, .destId = 2}).get();
  ASSERT_FALSE(page);
  // The page's head is taken for a trip and its title for a leg.
  EXPECT_EQ(debug_string(page.error()),
            R"(XMLDeserialize(XmlError { message: "missing field `name`" }))");

  // With the connection closed before any answer there is no body to decode, so the failure has to
  // be the Http kind.
  auto refused = xml_route("trip", testing::kTripAnswer);
  refused.close = standin::Route::Close::kBeforeAnswer;
  server_.add_route(refused);
  const auto none = client_.search_trips({.originId = 1, .destId = 2}).get();
  ASSERT_FALSE(none);
  EXPECT_TRUE(is_http_failure(none.error())) << debug_string(none.error());
}

TEST_F(PlannerClientTest, FetchJourneyDetailRequestsTheRefUnchanged) {
  server_.add_route(xml_route("journeyDetail", testing::kJourneyDetailAnswer));
  // The ref is a full URL whose query is already encoded. Encoding it again would turn %2F into
  // %252F, and sorting or dropping its parameters would change it as well; the request recorded at
  // the end must match it character for character.
  const std::string ref =
      server_.origin() + "/bin/rest.exe/journeyDetail?ref=12%2F34%2F56&date=03.04.24&type=IC";
  const auto detail = client_.fetch_journey_detail({ref}).get();
  ASSERT_TRUE(detail) << debug_string(detail.error());
  EXPECT_EQ(*detail, *decode_journey_detail(testing::kJourneyDetailAnswer));
  EXPECT_EQ(only_query(), "/bin/rest.exe/journeyDetail?ref=12%2F34%2F56&date=03.04.24&type=IC");
}

TEST_F(PlannerClientTest, FetchJourneyDetailFailures) {
  // A stop but no note, which the decoder refuses because both are required.
  server_.add_route(xml_route("journeyDetail",
                              "<JourneyDetail><Stop name=\"a\" x=\"1\" y=\"2\"/></JourneyDetail>"));
  const auto no_note =
      client_.fetch_journey_detail({server_.origin() + "/bin/rest.exe/journeyDetail"}).get();
  ASSERT_FALSE(no_note);
  EXPECT_EQ(debug_string(no_note.error()),
            R"(XMLDeserialize(XmlError { message: "missing field `Note`" }))");

  server_.add_route(xml_route("journeyDetail", kErrorPage, 404));
  const auto page =
      client_.fetch_journey_detail({server_.origin() + "/bin/rest.exe/journeyDetail"}).get();
  ASSERT_FALSE(page);
  // The page is skipped but must still be well-formed: its <br> is not closed.
  EXPECT_EQ(
      debug_string(page.error()),
      R"(XMLDeserialize(XmlError { message: "XML error at line 2, column 73: mismatched tag" }))");

  // The two fetches above reached the server, and the count at the end has to cover the refs below
  // alone.
  server_.clear_requests();
  // A ref must be a full http or https URL. These are a relative path, a path without a host, two
  // other schemes and empty text, and each fails as an Http error.
  for (const std::string& ref :
       {std::string("journeyDetail?ref=1"), std::string("/bin/rest.exe/journeyDetail"),
        std::string("file:///etc/passwd"),
        "ftp://localhost:" + std::to_string(server_.port()) + "/x", std::string("")}) {
    const auto detail = client_.fetch_journey_detail({ref}).get();
    ASSERT_FALSE(detail) << ref;
    EXPECT_TRUE(is_http_failure(detail.error())) << ref << ": " << debug_string(detail.error());
  }
  // No request arrived, so the relative refs were not completed with the client's base URL:
  // `/bin/rest.exe/journeyDetail` would have reached the route added above.
  EXPECT_EQ(server_.requests().size(), 0u);
}

}  // namespace
}  // namespace vendra
