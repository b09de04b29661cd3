#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sample_network_clock.h"

namespace demo {

// A stop of the sample city, which trips start and end at.
struct NetworkStop {
  std::int64_t id = 0;
  std::string_view name{};
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A place that is not a stop; the location search lists it after the stops.
struct NetworkPlace {
  std::string_view name{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string_view type{};
};

struct LineMessage {
  std::string_view header{};
  std::string_view text{};
};

// One stop of a line's forward run: minutes after the run starts, and the
// track each direction uses there (empty for buses and the metro).
struct LineCallPlan {
  int stop = 0;
  Minute arrival = 0;
  Minute departure = 0;
  std::string_view track_forward{};
  std::string_view track_back{};
};

// A line that runs every `headway` minutes, all day, in both directions.
struct NetworkLine {
  std::string_view key{};   // names the line in journey-detail ids
  std::string_view name{};  // the leg name, e.g. "RE 14"
  std::string_view type{};  // the planner's leg type code
  bool train = false;
  Minute headway = 0;
  std::array<Minute, 2> first_start{};  // a run start of each direction, minutes after midnight
  std::vector<LineCallPlan> calls{};    // in forward order
  std::string_view leg_note{};          // empty: legs carry no note
  std::vector<std::string_view> run_notes{};
  std::vector<LineMessage> messages{};  // on every leg and run of the line
};

struct WalkLink {
  int from = 0;
  int to = 0;
  Minute minutes = 0;
  int metres = 0;
};

// One stop of a run in the direction travelled. The first call has no
// arrival and the last no departure.
struct RunCall {
  int stop = 0;
  std::optional<Minute> arrival{};  // minutes after the run starts
  std::optional<Minute> departure{};
  std::string_view track{};
};

// What the live feed reports for one call of one run.
struct RealTime {
  Minute delay = 0;
  std::string_view track{};  // empty: the planned track
};

std::span<const NetworkStop> network_stops();
std::span<const NetworkPlace> network_places();
std::span<const NetworkLine> network_lines();
std::span<const WalkLink> walk_links();

// The calls of a run in the given direction (0 forward, 1 back).
std::vector<RunCall> run_calls(const NetworkLine& line, int direction);

// The first run start of the direction at or after `earliest`.
Minute first_run_at_or_after(const NetworkLine& line, int direction, Minute earliest);
bool is_run_start(const NetworkLine& line, int direction, Minute start);

// Nothing for runs without live data; otherwise the delay and any changed
// track at the call numbered `route_idx` of the run.
std::optional<RealTime> real_time(const NetworkLine& line, int direction, Minute run_start,
                                  int route_idx);

}  // namespace demo
