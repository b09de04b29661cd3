/*
 * Holds the sample city's stops, places, walks and lines as fixed tables and works out runs and
 * live reports from them by arithmetic. A line is stored once, as its forward calls, a headway and
 * one start per direction; run_calls derives the calls of either direction and
 * first_run_at_or_after the start times. real_time depends on nothing but the line, direction, run
 * start and call. The same run therefore gets the same report in a trip and in its journey detail.
 */
#include "sample_network_timetable.h"

#include <cstddef>

namespace demo {
namespace {

// Indexes into the stop table below.
enum StopIndex : int {
  // The order must match the rows of kStops, as calls and walks store these numbers and other code
  // uses them to index the table. A new stop goes in at the same position in both.
  kCentral,
  kNorreTorv,
  kHarbour,
  kIslandQuay,
  kNorthSquare,
  kLighthouseRoad,
  kAbakken,
  kMuseeQuarter,
  kAirport,
  kParkAndRide,
  kTowerHill,
  kTowerGreen,
  kTowerPier,
};

// The last three share the beginning of their names, so that Tab has several
// to offer; only Bus 7 serves them, from the harbour.
constexpr NetworkStop kStops[] = {
    {7400101, "Central Station", 4512300, 7734100}, {7400102, "Nørre Torv", 4509800, 7741200},
    {7400103, "Harbour", 4521700, 7729400},         {7400104, "Island Quay", 4533900, 7718800},
    {7400105, "North Square", 4511000, 7738300},    {7400106, "Lighthouse Road", 4527400, 7724700},
    {7400107, "Åbakken", 4515600, 7728900},         {7400108, "Musée Quarter", 4505200, 7744900},
    {7400109, "Airport", 4524800, 7712500},         {7400110, "Park & Ride West", 4493100, 7745600},
    {7400111, "Tower Hill", 4519900, 7731800},      {7400112, "Tower Green", 4514400, 7732600},
    {7400113, "Tower Pier", 4531800, 7720300},
};

constexpr NetworkPlace kPlaces[] = {
    {"Harbour Bath", 4522900, 7728600, "POI"},    {"Lighthouse", 4528800, 7723500, "POI"},
    {"Central Library", 4513100, 7735000, "POI"}, {"Airport Terminal 2", 4525300, 7711900, "POI"},
    {"Nørre Torv 12", 4509500, 7741600, "ADR"},
};

// From, to, minutes and metres. Each link is listed once; the trip search adds the way back
// itself.
constexpr WalkLink kWalks[] = {
    {kNorreTorv, kNorthSquare, 8, 650},
    {kCentral, kMuseeQuarter, 10, 800},
};

// Built on the first call and never changed afterwards, so pointers to its lines, which legs and
// run ids hold, stay valid. Every headway here divides the 1440 minutes of a day, which makes a
// line leave at the same times each day; with another headway the times would drift from day to
// day.
const std::vector<NetworkLine>& lines() {
  static const std::vector<NetworkLine> kLines = {
      {.key = "ic21",
       .name = "IC 21",
       .type = "IC",
       .train = true,
       .headway = 60,
       .first_start = {7, 40},
       .calls = {{kAirport, 0, 0, "2", "1"},
                 {kCentral, 14, 16, "6", "5"},
                 {kHarbour, 33, 33, "4", "3"}},
       .leg_note = "Seat reservation recommended",
       .run_notes = {"Quiet zone in car 3", "Bistro car"}},
      {.key = "re14",
       .name = "RE 14",
       .type = "REG",
       .train = true,
       .headway = 20,
       .first_start = {1, 12},
       .calls = {{kParkAndRide, 0, 0, "2", "1"},
                 {kNorreTorv, 8, 9, "1", "2"},
                 {kCentral, 13, 14, "3", "4"},
                 {kHarbour, 24, 24, "1", "2"}},
       .leg_note = "Bicycles carried free of charge",
       .run_notes = {"Bicycles carried free of charge"}},
      {.key = "m1",
       .name = "Metro M1",
       .type = "M",
       .headway = 8,
       .first_start = {3, 6},
       .calls = {{kMuseeQuarter, 0, 0, "", ""},
                 {kNorreTorv, 3, 3, "", ""},
                 {kNorthSquare, 5, 5, "", ""},
                 {kCentral, 8, 8, "", ""},
                 {kAbakken, 11, 11, "", ""},
                 {kAirport, 16, 16, "", ""}},
       .run_notes = {"Step-free access at every station"}},
      {.key = "bus5a",
       .name = "Bus 5A",
       .type = "BUS",
       .headway = 15,
       .first_start = {4, 9},
       .calls = {{kNorthSquare, 0, 0, "", ""},
                 {kNorreTorv, 6, 6, "", ""},
                 {kCentral, 13, 13, "", ""},
                 {kHarbour, 24, 24, "", ""}},
       .run_notes = {"Low-floor bus"}},
      {.key = "bus350s",
       .name = "Bus 350S",
       .type = "BUS",
       .headway = 20,
       .first_start = {15, 5},
       .calls = {{kHarbour, 0, 0, "", ""},
                 {kLighthouseRoad, 13, 14, "", ""},
                 {kIslandQuay, 30, 30, "", ""}},
       .leg_note = "Low-floor bus",
       .run_notes = {"Low-floor bus", "Ferry connection at Island Quay"},
       .messages = {{"Works on Lighthouse Road & Quay Street",
                     "The stop \"Lighthouse Road\" has moved 50 m towards Island Quay."}}},
      {.key = "bus18",
       .name = "Bus 18",
       .type = "BUS",
       .headway = 30,
       .first_start = {10, 25},
       .calls = {{kMuseeQuarter, 0, 0, "", ""},
                 {kAbakken, 9, 9, "", ""},
                 {kParkAndRide, 21, 21, "", ""}},
       .run_notes = {"Low-floor bus"}},
      {.key = "bus7",
       .name = "Bus 7",
       .type = "BUS",
       .headway = 20,
       .first_start = {5, 15},
       .calls = {{kHarbour, 0, 0, "", ""},
                 {kTowerHill, 4, 4, "", ""},
                 {kTowerGreen, 7, 7, "", ""},
                 {kTowerPier, 11, 11, "", ""}},
       .run_notes = {"Low-floor bus"}},
  };
  return kLines;
}

// Rounds down for negative values too, where plain division rounds towards zero: -1 over 20 gives
// -((1 + 19) / 20) = -1, not 0. The divisor must be positive.
Minute floor_div(Minute a, Minute b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The run's number counted from the direction's first start of day 0.
Minute run_number(const NetworkLine& line, int direction, Minute start) {
  // For the forward RE 14 starting at minute 26572801 this is (26572801 - 1) / 20 = 1328640. The
  // next run has the next number, so real_time goes through its four cases in turn.
  return floor_div(start - line.first_start[static_cast<std::size_t>(direction)], line.headway);
}

// Mixes the line in, so that lines with the same pattern of runs do not run
// late in step.
Minute line_seed(const NetworkLine& line) {
  // The sum of the key's character codes: "re14" gives 114 + 101 + 49 + 52 = 316. A changed key
  // thus also changes which runs of the line are late.
  Minute seed = 0;
  for (const char c : line.key) seed += static_cast<unsigned char>(c);
  return seed;
}

}  // namespace

std::span<const NetworkStop> network_stops() { return kStops; }
std::span<const NetworkPlace> network_places() { return kPlaces; }
std::span<const NetworkLine> network_lines() { return lines(); }
std::span<const WalkLink> walk_links() { return kWalks; }

std::vector<RunCall> run_calls(const NetworkLine& line, int direction) {
  std::vector<RunCall> calls;
  const std::size_t count = line.calls.size();
  // The length of the whole run, from which the times of the way back are counted. The line must
  // have at least one call.
  const Minute total = line.calls.back().arrival;
  for (std::size_t i = 0; i < count; ++i) {
    // Going back, a stop is reached as long before the end as it was left
    // after the start going forward.
    const LineCallPlan& plan = direction == 0 ? line.calls[i] : line.calls[count - 1 - i];
    RunCall call{.stop = plan.stop, .track = direction == 0 ? plan.track_forward : plan.track_back};
    // RE 14 takes 24 minutes and calls at the central station from 13 to 14 going forward; going
    // back it arrives at 24 - 14 = 10 and leaves at 24 - 13 = 11.
    const Minute arrival = direction == 0 ? plan.arrival : total - plan.departure;
    const Minute departure = direction == 0 ? plan.departure : total - plan.arrival;
    // The trip search dereferences the departure of every call but the last and the arrival of
    // every call but the first, so exactly these two may be missing.
    if (i > 0) call.arrival = arrival;
    if (i + 1 < count) call.departure = departure;
    calls.push_back(call);
  }
  return calls;
}

// Taking 1 off before the division and adding 1 after it rounds up, so a run that starts exactly
// at the earliest minute is still caught. With a first start of 1 and a headway of 20, earliest 1
// gives 1 and earliest 2 gives 21.
Minute first_run_at_or_after(const NetworkLine& line, int direction, Minute earliest) {
  const Minute first = line.first_start[static_cast<std::size_t>(direction)];
  return first + (floor_div(earliest - first - 1, line.headway) + 1) * line.headway;
}

// A minute is a run start if the search from that minute finds the minute itself.
bool is_run_start(const NetworkLine& line, int direction, Minute start) {
  return first_run_at_or_after(line, direction, start) == start;
}

std::optional<RealTime> real_time(const NetworkLine& line, int direction, Minute run_start,
                                  int route_idx) {
  // Three runs in four report live: one on time, on another track at the
  // central station; one a minute late; one later and later along the way.
  const Minute mixed = run_number(line, direction, run_start) + direction + line_seed(line);
  // The remainder is negative for runs far enough before 1970; adding 4 and dividing again brings
  // it into 0 to 3. RE 14's run number 1328640 with seed 316 makes 1328956, which is case 0, and
  // the run after it is case 1.
  switch ((mixed % 4 + 4) % 4) {
    case 0: {
      RealTime live;
      // route_idx counts in the direction travelled and must be a valid index into these calls.
      const RunCall call = run_calls(line, direction)[static_cast<std::size_t>(route_idx)];
      // No train is planned on track 7 there, so this shows as a change of track.
      if (line.train && call.stop == kCentral) live.track = "7";
      return live;
    }
    case 1:
      // Leaves its first stop on time and is a minute late at every later one.
      return RealTime{.delay = route_idx > 0 ? 1 : 0};
    case 2:
      // Delays of 0, 1 and 2 minutes at the first three calls, and 2 from there on.
      return RealTime{.delay = route_idx < 2 ? route_idx : 2};
    default:
      // No report is not the same as a delay of 0: callers then leave out the real-time attributes
      // altogether.
      return std::nullopt;
  }
}

}  // namespace demo
