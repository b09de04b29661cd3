#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sample_network_clock.h"
#include "sample_network_timetable.h"

namespace demo {

// One leg of a planned trip: a ride on one run of a line, or a walk.
struct PlannedLeg {
  const NetworkLine* line = nullptr;  // nothing: a walk
  int direction = 0;
  Minute run_start = 0;
  int board = 0;  // call numbers within the run, counted from 0
  int alight = 0;
  int from = 0;  // indexes into network_stops()
  int to = 0;
  Minute departure = 0;
  Minute arrival = 0;
  int metres = 0;  // walks only
};

using PlannedTrip = std::vector<PlannedLeg>;

std::optional<int> stop_by_id(std::int64_t id);
// The stop of exactly that name, ASCII letters in any case.
std::optional<int> stop_by_name(std::string_view name);

// At most `count` trips of one to three legs from `origin` to `destination`
// leaving at or after `earliest`, by departure. A trip that another one
// beats (leaving no earlier, arriving no later, with no more legs) is left
// out. None when origin and destination are the same stop.
std::vector<PlannedTrip> plan_trips(int origin, int destination, Minute earliest,
                                    std::size_t count);

}  // namespace demo
