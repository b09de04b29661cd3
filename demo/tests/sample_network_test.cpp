/*
 * Drives the sample network over real HTTP requests and checks what its planner and booking
 * services answer. The fixture starts a server, installs the network on it and wraps each request
 * in a helper that fetches, decodes and, in most helpers, records a failure if decoding goes
 * wrong. Planner tests turn stop names into ids by a location search, ask for trips between two
 * ids, and follow a leg's journey reference to the run's calls. Booking tests post a search form,
 * then use the session cookie and the ids from its answer to ask for seats. One large test joins
 * both sides, and the stall test stands outside the fixture because it has to end its server
 * halfway through.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "demo/sample_network.h"
#include "kolvo/json_decode.h"
#include "kolvo/records.h"
#include "standin/server.h"
#include "test_support/curl_fetch.h"
#include "test_support/wait_until.h"
#include "vendra/xml_decode.h"

namespace demo {
namespace {

using test_support::Fetched;
using test_support::Fetcher;
using test_support::FetchRequest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The order matters: AllTripsHoldTogetherWithTheirDetailsAndTheBookingService builds its list of
// ids in this order and uses one index for both the id and the name.
constexpr std::string_view kStopNames[] = {
    "Central Station", "Nørre Torv",  "Harbour",    "Island Quay",   "North Square",
    "Lighthouse Road", "Åbakken",     "Airport",    "Musée Quarter", "Park & Ride West",
    "Tower Hill",      "Tower Green", "Tower Pier",
};

// The planner client's query encoding of a text.
std::string form_encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Going through unsigned char keeps UTF-8 bytes above 127 from turning negative, which
    // std::isalnum does not accept and which would spoil the index into kHex below.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      // A UTF-8 letter is escaped byte by byte: "ø" is the bytes C3 B8, so C3 gives the digits 12
      // and 3, and the whole letter becomes "%C3%B8".
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Entries of other kinds are skipped and the order of the answer is kept, so callers can compare
// ranking, and can count the other entries by subtracting sizes.
std::vector<std::string> stop_names(const vendra::LocationList& list) {
  std::vector<std::string> names;
  for (const vendra::Location& location : list) {
    if (const auto* stop = std::get_if<vendra::StopLocation>(&location))
      names.push_back(stop->name);
  }
  return names;
}

// A leg end's date and time in an order that sorts: yymmddHH:MM.
std::string moment(const vendra::LegLocation& end) {
  // Dates come as dd.mm.yy, so 31.12.20 at 23:30 becomes "20123123:30" and 01.01.21 at 00:10
  // becomes "21010100:10", which compares greater as plain text. A date shorter than six
  // characters makes substr throw.
  return end.date.substr(6, 2) + end.date.substr(3, 2) + end.date.substr(0, 2) + end.time;
}

// The date-time that the booking service writes for a planner date and time.
std::string rfc3339_prefix(std::string_view date, std::string_view time) {
  // For example 10.07.20 and 10:10 give "2020-07-10T10:10:00". The UTC offset is left to the
  // caller, since it depends on the season.
  return "20" + std::string(date.substr(6, 2)) + "-" + std::string(date.substr(3, 2)) + "-" +
         std::string(date.substr(0, 2)) + "T" + std::string(time) + ":00";
}

// Applied to a trip's first leg, this decides whether the booking service is expected to offer the
// trip.
bool is_train(const vendra::Leg& leg) {
  return leg.type == vendra::LegType::IC || leg.type == vendra::LegType::REG;
}

// GoogleTest builds a new fixture for each test, so sessions and searches from one test do not
// reach another.
class SampleNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that did not start.
    ASSERT_EQ(server_.start_error(), "");
    add_sample_network(server_);
  }

  // The target is the path with its query, already encoded, and starts with a slash because it is
  // put straight after the origin. Headers are whole lines such as "Cookie: a=b".
  Fetched get(const std::string& target, std::vector<std::string> headers = {}) {
    return fetcher_.fetch({.url = server_.origin() + target, .headers = std::move(headers)});
  }

  vendra::LocationList locations(std::string_view place) {
    const Fetched fetched = get("/bin/rest.exe/location?input=" + form_encoded(place));
    EXPECT_EQ(fetched.status, 200);
    auto decoded = vendra::decode_location_list(fetched.body);
    if (!decoded) {
      // The ASSERT macros return without a value and so cannot be used in a function with a
      // result. The failure is recorded instead and an empty list lets the caller carry on.
      ADD_FAILURE() << place << ": " << decoded.error().message << "\n" << fetched.body;
      return {};
    }
    return *decoded;
  }

  // Takes the first stop in the answer, which is the right one for a full name as long as
  // EveryStopIsFoundFirstByItsFullName holds. After a failure it returns 0 and the test goes on.
  std::int64_t stop_id(std::string_view name) {
    for (const vendra::Location& location : locations(name)) {
      if (const auto* stop = std::get_if<vendra::StopLocation>(&location)) return stop->id;
    }
    ADD_FAILURE() << "no stop for " << name;
    return 0;
  }

  // The text in `more` is appended as it stands, so it must begin with "&" and have its values
  // encoded, as in "&time=10%3A00".
  vendra::TripList trips(std::int64_t origin, std::int64_t destination, std::string more = "") {
    const Fetched fetched = get("/bin/rest.exe/trip?originId=" + std::to_string(origin) +
                                "&destId=" + std::to_string(destination) + more);
    auto decoded = vendra::decode_trip_list(fetched.body);
    if (!decoded) {
      ADD_FAILURE() << decoded.error().message << "\n" << fetched.body;
      return {};
    }
    return *decoded;
  }

  // The reference is a complete URL, so it is fetched without adding the origin. An answer that
  // does not decode gives nothing and records no failure, which lets a test expect exactly that.
  std::optional<vendra::JourneyDetail> journey_detail(const std::string& ref) {
    const Fetched fetched = fetcher_.fetch({.url = ref});
    auto decoded = vendra::decode_journey_detail(fetched.body);
    if (!decoded) return std::nullopt;
    return *decoded;
  }

  // The search form as the seat client sends it.
  Fetched post_search(std::string_view origin, std::string_view destination, std::string_view date,
                      std::string_view time) {
    // Only spaces change: "Park & Ride West" is sent as "Park+&+Ride+West". The ampersand can stay
    // because the fields travel as separate MIME parts, not as one query string.
    const auto plus = [](std::string_view text) {
      std::string out(text);
      for (char& c : out) c = c == ' ' ? '+' : c;
      return out;
    };
    const auto field = [](std::string_view name, std::string value) {
      return FetchRequest::MimePart{"criteria[0][" + std::string(name) + "]", std::move(value)};
    };
    return fetcher_.fetch(
        {.url = server_.origin() + "/api/netbutik/search",
         .parts = {
             field("DepartLocation", plus(origin)), field("ArriveLocation", plus(destination)),
             field("Direction", "1"), field("SeatReservations", "1"), field("Type", "0"),
             field("SearchType", "1"), field("JourneyId", "0"), field("LimitTrainOnly", "false"),
             field("SearchDate", std::string(date)), field("SearchTime", std::string(time))}});
  }

  // Gives the journeys of the single result block that one set of criteria should produce. If
  // `cookie` is given, it receives the name and value of the cookie that was set, and is left
  // alone when the answer sets none.
  std::vector<kolvo::Journey> journeys(std::string_view origin, std::string_view destination,
                                       std::string_view date, std::string_view time,
                                       std::string* cookie = nullptr) {
    const Fetched fetched = post_search(origin, destination, date, time);
    for (const std::string& line : fetched.header_lines) {
      constexpr std::string_view kSetCookie = "Set-Cookie: ";
      // The prefix is 12 characters long, so in "Set-Cookie: session=ab; Path=/" the semicolon at
      // 22 gives a length of 10, "session=ab". Without a semicolon the length is huge and substr
      // stops at the end of the line.
      if (cookie && line.starts_with(kSetCookie)) {
        *cookie = line.substr(kSetCookie.size(), line.find(';') - kSetCookie.size());
      }
    }
    auto decoded = kolvo::decode_journey_search(fetched.body);
    // No journeys found is still one block with an empty list, so any other number of blocks
    // counts as a failure, not as an empty result.
    if (!decoded || decoded->size() != 1) {
      ADD_FAILURE() << "not one result block:\n" << fetched.body;
      return {};
    }
    return decoded->front().journeys;
  }

  // Must stay ahead of fetcher_: members are initialised in the order of declaration, and the
  // fetcher needs this server's certificate.
  standin::Server server_;
  Fetcher fetcher_{server_.ca_pem()};
};

TEST_F(SampleNetworkTest, ThePlannerBaseAnswers200) {
  EXPECT_EQ(get("/bin/rest.exe/").status, 200);
}

TEST_F(SampleNetworkTest, LocationSearchFindsStopsBestFirstThenOtherPlaces) {
  struct Case {
    std::string place;
    std::vector<std::string> stops;
    // How many entries of the answer are not stops.
    std::size_t places;
  };
  // The text may match inside a word, as "ar" does in Harbour and Square. Names that begin with it
  // lead: for "a", Airport moves to the front while the other stops keep the order of kStopNames.
  const std::vector<Case> cases = {
      {"Nør", {"Nørre Torv"}, 1},
      {"  harbour ", {"Harbour"}, 1},
      {"QUARTER", {"Musée Quarter"}, 0},
      {"ride", {"Park & Ride West"}, 0},
      {"ar", {"Harbour", "North Square", "Musée Quarter", "Park & Ride West"}, 2},
      {"a",
       {"Airport", "Central Station", "Harbour", "Island Quay", "North Square", "Lighthouse Road",
        "Åbakken", "Musée Quarter", "Park & Ride West"},
       3},
      {"Bath", {}, 1},
      {"central", {"Central Station"}, 1},
      // Several stops for one beginning, for trying Tab.
      {"Tow", {"Tower Hill", "Tower Green", "Tower Pier"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const vendra::LocationList found = locations(c.place);
    EXPECT_EQ(stop_names(found), c.stops);
    EXPECT_EQ(found.size() - stop_names(found).size(), c.places);
    // Stops come before the other places.
    for (std::size_t i = 0; i < c.stops.size() && i < found.size(); ++i) {
      // A place mixed in among the stops would pass the two checks above, as they look only at the
      // order of the stops and at the counts. The bound on found.size() keeps a short answer from
      // being read past its end.
      EXPECT_TRUE(std::holds_alternative<vendra::StopLocation>(found[i]));
    }
  }
}

TEST_F(SampleNetworkTest, LocationSearchWithoutMatchAnswersAnEmptyList) {
  // Letters beyond ASCII match only in the case written; blank text finds nothing.
  for (const std::string place : {"NØRRE", "zzz", "", "   "}) {
    SCOPED_TRACE(place);
    const Fetched fetched = get("/bin/rest.exe/location?input=" + form_encoded(place));
    EXPECT_EQ(fetched.status, 200);
    EXPECT_THAT(fetched.body, HasSubstr("<LocationList>\n</LocationList>"));
  }
  // Leaving the parameter out counts as blank text and is not an error.
  EXPECT_THAT(get("/bin/rest.exe/location").body, HasSubstr("<LocationList>\n</LocationList>"));
}

// stop_id relies on this, and through it the trip tests do too.
TEST_F(SampleNetworkTest, EveryStopIsFoundFirstByItsFullName) {
  for (const std::string_view name : kStopNames) {
    SCOPED_TRACE(name);
    const std::vector<std::string> found = stop_names(locations(name));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), name);
  }
}

TEST(SampleNetworkStallTest, AStalledSearchWaitsWhileOthersAreAnsweredUntilTheServerEnds) {
  // Held by pointer so that the test can end the server while a request is still waiting.
  auto server = std::make_unique<standin::Server>();
  ASSERT_EQ(server->start_error(), "");
  add_sample_network(*server);
  // The waiting thread has its own fetcher, so the second request does not share one with a fetch
  // in progress.
  Fetcher stalled_fetcher(server->ca_pem());
  // Written by the thread and read by the test while both run, hence atomic.
  std::atomic<bool> answered = false;
  const std::string url = server->origin() + "/bin/rest.exe/location?input=sTaLLeD";
  std::thread stalled([&] {
    stalled_fetcher.fetch({.url = url});
    answered = true;
  });
  // Going on before the server has seen the stalled request would prove nothing about answering
  // others meanwhile. This is EXPECT and not ASSERT because returning early would destroy a
  // joinable thread, which ends the whole program.
  EXPECT_TRUE(test_support::wait_until([&] { return !server->requests().empty(); }));

  Fetcher fetcher(server->ca_pem());
  const Fetched other =
      fetcher.fetch({.url = server->origin() + "/bin/rest.exe/location?input=Harbour"});
  EXPECT_THAT(other.body, HasSubstr("Harbour"));
  // Checked after the other answer has arrived, so the two requests did overlap.
  EXPECT_FALSE(answered);
  server.reset();  // would wait out the minute if the stall kept going
  // Must follow the reset: ending the server is what releases the thread, and joining first would
  // sit through the stall.
  stalled.join();
}

TEST_F(SampleNetworkTest, TheFirstTripOfTheTourIsTheRegionalTrainWithItsDetails) {
  const std::int64_t norre_torv = stop_id("Nørre Torv");
  const std::int64_t harbour = stop_id("Harbour");
  const vendra::TripList found = trips(norre_torv, harbour, "&time=10%3A00&date=10.07.20");
  ASSERT_FALSE(found.empty());
  // One leg means a direct ride. The ASSERT also guards the indexing below.
  ASSERT_EQ(found[0].size(), 1u);
  const vendra::Leg& leg = found[0][0];
  EXPECT_EQ(leg.name, "RE 14");
  EXPECT_EQ(leg.type, vendra::LegType::REG);
  // The whole struct is compared, so a member not listed here must have its default value. The
  // real-time departure is one minute after the planned one.
  EXPECT_EQ(leg.Origin, (vendra::LegLocation{.name = "Nørre Torv",
                                             .routeIdx = 1,
                                             .time = "10:10",
                                             .date = "10.07.20",
                                             .track = "1",
                                             .rtTime = "10:11",
                                             .rtDate = "10.07.20"}));
  EXPECT_EQ(leg.Destination.time, "10:25");
  // routeIdx counts the run's calls from 0. Nørre Torv is 1 and Harbour 3 in the detail checked
  // below, so the ride passes one call, Central Station.
  EXPECT_EQ(leg.Destination.routeIdx, 3);
  ASSERT_TRUE(leg.Notes);
  ASSERT_TRUE(leg.JourneyDetailRef);
  EXPECT_THAT(leg.JourneyDetailRef->ref,
              StartsWith(server_.origin() + "/bin/rest.exe/journeyDetail?id="));

  const auto detail = journey_detail(leg.JourneyDetailRef->ref);
  ASSERT_TRUE(detail);
  std::vector<std::string> names;
  for (const vendra::Stop& stop : detail->Stop) names.push_back(stop.name);
  EXPECT_THAT(names, ElementsAre("Park & Ride West", "Nørre Torv", "Central Station", "Harbour"));
  // A run has no arrival at its first call and no departure from its last, which the check on call
  // 3 below mirrors.
  EXPECT_EQ(detail->Stop[0].arrTime, std::nullopt);
  EXPECT_EQ(detail->Stop[0].depTime, "10:01");
  EXPECT_EQ(detail->Stop[1].arrTime, "10:09");
  EXPECT_EQ(detail->Stop[1].rtArrTime, "10:10");
  EXPECT_EQ(detail->Stop[1].rtDepTime, "10:11");
  EXPECT_EQ(detail->Stop[3].depTime, std::nullopt);
  EXPECT_EQ(detail->Stop[3].routeIdx, 3);
  EXPECT_EQ(detail->Stop[3].track, "1");
  EXPECT_FALSE(detail->Note.empty());
}

TEST_F(SampleNetworkTest, TimeAndDateFallBackTo0800On100720) {
  const std::int64_t from = stop_id("Park & Ride West");
  const std::int64_t to = stop_id("Island Quay");
  const vendra::TripList by_default = trips(from, to);
  ASSERT_FALSE(by_default.empty());
  EXPECT_EQ(by_default[0][0].Origin.date, "10.07.20");
  // Times are written HH:MM with leading zeros, so comparing them as text orders them by the
  // clock.
  EXPECT_GE(by_default[0][0].Origin.time, "08:00");
  EXPECT_LT(by_default[0][0].Origin.time, "08:30");
  // Values that cannot be read act as if they had been left out, and the next line shows that an
  // hour without its leading zero can be read.
  EXPECT_EQ(trips(from, to, "&time=soon&date=tomorrow"), by_default);
  EXPECT_EQ(trips(from, to, "&time=8%3A00&date=10.07.20"), by_default);

  const vendra::TripList other_day = trips(from, to, "&date=11.07.20");
  ASSERT_FALSE(other_day.empty());
  EXPECT_EQ(other_day[0][0].Origin.date, "11.07.20");
}

TEST_F(SampleNetworkTest, NoTripsBetweenAStopAndItselfOrUnknownStops) {
  const std::int64_t harbour = stop_id("Harbour");
  EXPECT_EQ(get("/bin/rest.exe/trip?originId=" + std::to_string(harbour) +
                "&destId=" + std::to_string(harbour))
                .body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TripList/>\n");
  // trips records a failure when the answer does not decode, so these lines also show that an
  // empty list is a valid answer.
  EXPECT_TRUE(trips(harbour, harbour).empty());
  EXPECT_TRUE(trips(harbour, 42).empty());
  EXPECT_TRUE(vendra::decode_trip_list(get("/bin/rest.exe/trip?originId=x").body)->empty());
}

TEST_F(SampleNetworkTest, AnUnknownJourneyDetailDoesNotDecode) {
  EXPECT_FALSE(journey_detail(server_.origin() + "/bin/rest.exe/journeyDetail?id=re14.0.2"));
  EXPECT_FALSE(journey_detail(server_.origin() + "/bin/rest.exe/journeyDetail?id=nothing"));
}

// Every pair of stops, late in the day so that trips run into the next day
// and year: the trips fit together, their legs match the runs' details, and
// every trip that starts by train is offered by the booking service.
TEST_F(SampleNetworkTest, AllTripsHoldTogetherWithTheirDetailsAndTheBookingService) {
  std::vector<std::int64_t> ids;
  for (const std::string_view name : kStopNames) ids.push_back(stop_id(name));
  // Kept across all pairs and both dates, so a run's detail is fetched only for the first leg that
  // carries its reference.
  std::set<std::string> refs_checked;
  // These counts are checked at the end. Without them the test could pass although no walk, train
  // or delay had ever come up.
  int walks = 0;
  int train_trips = 0;
  int late_calls = 0;
  for (const auto& [date, time] : {std::pair{"10.07.20", "10:00"}, {"31.12.20", "23:30"}}) {
    for (std::size_t o = 0; o < ids.size(); ++o) {
      for (std::size_t d = 0; d < ids.size(); ++d) {
        // A stop paired with itself has no trips. The other 13 × 12 = 156 pairs are asked for on
        // each date, and each must give three to five trips.
        if (o == d) continue;
        SCOPED_TRACE(std::string(kStopNames[o]) + " -> " + std::string(kStopNames[d]) + " " + date +
                     " " + time);
        const vendra::TripList found =
            trips(ids[o], ids[d], "&time=" + form_encoded(time) + "&date=" + date);
        EXPECT_GE(found.size(), 3u);
        EXPECT_LE(found.size(), 5u);
        const std::string earliest = moment({.time = time, .date = date});
        for (const vendra::Trip& trip : found) {
          // ASSERT because front() and back() below need at least one leg.
          ASSERT_GE(trip.size(), 1u);
          ASSERT_LE(trip.size(), 3u);
          EXPECT_EQ(trip.front().Origin.name, kStopNames[o]);
          EXPECT_EQ(trip.back().Destination.name, kStopNames[d]);
          EXPECT_GE(moment(trip.front().Origin), earliest);
          for (std::size_t i = 0; i < trip.size(); ++i) {
            const vendra::Leg& leg = trip[i];
            EXPECT_LT(moment(leg.Origin), moment(leg.Destination));
            if (i > 0) {
              EXPECT_EQ(leg.Origin.name, trip[i - 1].Destination.name);
              // A change may take no time at all, but the next leg must not leave before the
              // previous one arrives.
              EXPECT_GE(moment(leg.Origin), moment(trip[i - 1].Destination));
            }
            // Walks, and no other legs, come without a journey reference.
            EXPECT_EQ(leg.type == vendra::LegType::WALK, !leg.JourneyDetailRef);
            walks += leg.type == vendra::LegType::WALK;
            // Skips walks and runs already compared. The insertion itself tells whether the
            // reference is new.
            if (!leg.JourneyDetailRef || !refs_checked.insert(leg.JourneyDetailRef->ref).second)
              continue;
            const auto detail = journey_detail(leg.JourneyDetailRef->ref);
            ASSERT_TRUE(detail) << leg.JourneyDetailRef->ref;
            ASSERT_TRUE(leg.Origin.routeIdx && leg.Destination.routeIdx);
            // The index must be below the number of calls: with four calls, 3 is the last that
            // fits.
            ASSERT_LT(*leg.Destination.routeIdx, detail->Stop.size());
            const vendra::Stop& board = detail->Stop[*leg.Origin.routeIdx];
            const vendra::Stop& alight = detail->Stop[*leg.Destination.routeIdx];
            EXPECT_EQ(board.name, leg.Origin.name);
            EXPECT_EQ(board.depTime, leg.Origin.time);
            EXPECT_EQ(board.depDate, leg.Origin.date);
            EXPECT_EQ(board.rtDepTime, leg.Origin.rtTime);
            EXPECT_EQ(board.track, leg.Origin.track);
            EXPECT_EQ(alight.name, leg.Destination.name);
            EXPECT_EQ(alight.arrTime, leg.Destination.time);
            EXPECT_EQ(alight.arrDate, leg.Destination.date);
            for (const vendra::Stop& stop : detail->Stop) {
              // Counts calls whose real-time departure differs from the plan, such as 10:11 for
              // 10:10. A last call has no departure and adds nothing.
              late_calls += stop.rtDepTime && stop.rtDepTime != stop.depTime;
            }
          }
          // Only the first leg counts: a train followed by a bus is looked up, a bus followed by a
          // train is not.
          if (!is_train(trip.front())) continue;
          ++train_trips;
          const vendra::LegLocation& start = trip.front().Origin;
          const std::string wanted = rfc3339_prefix(start.date, start.time);
          // Central European time is two hours ahead of UTC in July and one hour ahead in winter.
          // Starts from the late search fall on 31.12.20 or, after midnight, on 01.01.21.
          const std::string offset = start.date == "10.07.20" ? "+02:00" : "+01:00";
          bool offered = false;
          for (const kolvo::Journey& journey :
               journeys(start.name, trip.back().Destination.name, start.date, start.time)) {
            // One journey leaving at exactly the trip's planned start is enough, whatever else the
            // search returns.
            offered = offered || kolvo::debug_string(journey.departure_date) == wanted + offset;
          }
          EXPECT_TRUE(offered) << wanted;
        }
      }
    }
  }
  // The network shows every kind of leg and real-time data.
  EXPECT_GT(walks, 0);
  EXPECT_GT(train_trips, 0);
  EXPECT_GT(late_calls, 0);
}

TEST_F(SampleNetworkTest, SeatsNeedTheSessionCookieOfTheSearch) {
  std::string cookie;
  const std::vector<kolvo::Journey> found =
      journeys("Nørre Torv", "Harbour", "10.07.20", "10:10", &cookie);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(kolvo::debug_string(found[0].departure_date), "2020-07-10T10:10:00+02:00");
  EXPECT_THAT(cookie, StartsWith("session="));
  const std::string seats_path = "/api/netbutik/journeys/" + std::to_string(found[0].search_id) +
                                 "/" + std::to_string(found[0].id) + "/availableseats";

  // The extra cookie in front checks that the session is found among several and need not come
  // first.
  const Fetched with_cookie = get(seats_path, {"Cookie: other=1; " + cookie});
  const auto seats = kolvo::decode_available_seat_result(with_cookie.body);
  ASSERT_TRUE(seats) << with_cookie.body;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> classes;
  for (const kolvo::AvailableSeats& entry : seats->additional_seats) {
    EXPECT_EQ(entry.search_id, found[0].search_id);
    EXPECT_EQ(entry.journey_id, found[0].id);
    classes.emplace_back(entry.ticket_class, entry.available_seats);
  }
  // Order matters here: class 2 comes first with 12 seats, and class 1 is listed although it has
  // none.
  EXPECT_THAT(classes, ElementsAre(std::pair(2u, 12u), std::pair(1u, 0u)));

  struct Case {
    std::string name;
    std::string path;
    std::vector<std::string> headers;
    long status;
  };
  // 403 means that the session does not fit the search, 404 that the session is fine but the path
  // names no journey. The unknown journey keeps the right search id, so only its journey number is
  // wrong.
  const std::vector<Case> refused = {
      {"no cookie", seats_path, {}, 403},
      {"another session", seats_path, {"Cookie: session=0123456789abcdef"}, 403},
      {"unknown journey",
       "/api/netbutik/journeys/" + std::to_string(found[0].search_id) + "/999/availableseats",
       {"Cookie: " + cookie},
       404},
      {"not a journey", "/api/netbutik/journeys/x", {"Cookie: " + cookie}, 404},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const Fetched fetched = get(c.path, c.headers);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_THAT(fetched.body, StartsWith("<!DOCTYPE html>"));
    EXPECT_THAT(fetched.header_lines, Contains("Content-Type: text/html; charset=utf-8"));
  }
}

TEST_F(SampleNetworkTest, TheBookingSearchReadsItsFormLikeTheService) {
  // The client's own defaults, a winter date, and names it does not know.
  const std::vector<kolvo::Journey> by_default =
      journeys("Park & Ride West", "Harbour", "2020-07-10", "13:00");
  ASSERT_FALSE(by_default.empty());
  EXPECT_EQ(kolvo::debug_string(by_default[0].departure_date), "2020-07-10T13:01:00+02:00");
  ASSERT_FALSE(by_default[0].stretches.empty());
  // The form carried this name with plus signs for spaces, so getting it back with spaces shows
  // that the service undoes them.
  EXPECT_EQ(by_default[0].stretches[0].depart_location, "Park & Ride West");
  EXPECT_EQ(by_default[0].stretches[0].line_name, "RE 14");

  const std::vector<kolvo::Journey> winter =
      journeys("Park & Ride West", "Harbour", "05.01.21", "07:00");
  ASSERT_FALSE(winter.empty());
  // The date is read day first: 05.01.21 is 5 January, with the winter offset. Read month first it
  // would be 1 May and carry +02:00.
  EXPECT_EQ(kolvo::debug_string(winter[0].departure_date), "2021-01-05T07:01:00+01:00");

  // An unknown name still gives one result block, with no journeys in it. Otherwise the helper
  // would record a failure.
  EXPECT_TRUE(journeys("Nowhere", "Harbour", "10.07.20", "10:00").empty());
  // Only trips that start by train are offered: the metro is the only way.
  EXPECT_TRUE(journeys("North Square", "Åbakken", "10.07.20", "10:00").empty());

  // A plain body in place of the MIME parts is refused outright, unlike a proper form with unknown
  // names, which gets an empty result.
  const Fetched not_a_form = fetcher_.fetch(
      {.url = server_.origin() + "/api/netbutik/search", .method = "POST", .body = "x"});
  EXPECT_EQ(not_a_form.status, 400);
  EXPECT_THAT(not_a_form.body, StartsWith("<!DOCTYPE html>"));
}

}  // namespace
}  // namespace demo
