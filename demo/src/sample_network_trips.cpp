#include "sample_network_trips.h"

#include <algorithm>
#include <tuple>

#include "sample_network_text.h"

namespace demo {
namespace {

constexpr Minute kTransfer = 3;   // from one ride to the next at the same stop
constexpr Minute kWalkSlack = 2;  // a walk to a ride ends at least this long before it leaves
constexpr Minute kHorizon = 180;  // how far ahead departures are looked for
constexpr Minute kDetour = 40;    // how much slower than the fastest way a way may be
constexpr std::size_t kMaxLegs = 3;

// A stretch that one leg can cover: between two calls of a line in one
// direction, or along a walk link.
struct Segment {
  const NetworkLine* line = nullptr;
  int direction = 0;
  int board = 0;
  int alight = 0;
  int from = 0;
  int to = 0;
  Minute leaves = 0;   // minutes after the run starts
  Minute arrives = 0;  // for walks: the walk's minutes
  int metres = 0;
};

using Path = std::vector<const Segment*>;

const std::vector<Segment>& segments() {
  static const std::vector<Segment> all = [] {
    std::vector<Segment> out;
    for (const NetworkLine& line : network_lines()) {
      for (const int direction : {0, 1}) {
        const std::vector<RunCall> calls = run_calls(line, direction);
        for (std::size_t i = 0; i < calls.size(); ++i) {
          for (std::size_t j = i + 1; j < calls.size(); ++j) {
            out.push_back({.line = &line,
                           .direction = direction,
                           .board = static_cast<int>(i),
                           .alight = static_cast<int>(j),
                           .from = calls[i].stop,
                           .to = calls[j].stop,
                           .leaves = *calls[i].departure,
                           .arrives = *calls[j].arrival});
          }
        }
      }
    }
    for (const WalkLink& walk : walk_links()) {
      out.push_back(
          {.from = walk.from, .to = walk.to, .arrives = walk.minutes, .metres = walk.metres});
      out.push_back(
          {.from = walk.to, .to = walk.from, .arrives = walk.minutes, .metres = walk.metres});
    }
    return out;
  }();
  return all;
}

Minute nominal_minutes(const Path& path) {
  Minute total = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    total += path[i]->arrives - path[i]->leaves;
    if (i > 0 && path[i]->line) total += path[i - 1]->line ? kTransfer : kWalkSlack;
  }
  return total;
}

// Every way of one to three legs that visits no stop twice and neither
// stays on a line nor walks twice in a row.
void extend(Path& path, std::vector<int>& visited, int destination, std::vector<Path>& found) {
  const int at = visited.back();
  for (const Segment& segment : segments()) {
    if (segment.from != at) continue;
    if (!path.empty() && path.back()->line == segment.line) continue;
    if (std::ranges::find(visited, segment.to) != visited.end()) continue;
    path.push_back(&segment);
    if (segment.to == destination) {
      found.push_back(path);
    } else if (path.size() < kMaxLegs) {
      visited.push_back(segment.to);
      extend(path, visited, destination, found);
      visited.pop_back();
    }
    path.pop_back();
  }
}

std::vector<Path> ways(int origin, int destination) {
  std::vector<Path> found;
  Path path;
  std::vector<int> visited = {origin};
  extend(path, visited, destination, found);
  if (found.empty()) return found;
  Minute fastest = nominal_minutes(found.front());
  for (const Path& way : found) fastest = std::min(fastest, nominal_minutes(way));
  std::erase_if(found,
                [fastest](const Path& way) { return nominal_minutes(way) > fastest + kDetour; });
  return found;
}

// The way travelled as soon as possible from `earliest`, except that a walk
// to the first ride starts as late as it can.
PlannedTrip travel(const Path& way, Minute earliest) {
  PlannedTrip trip;
  Minute time = earliest;
  for (std::size_t i = 0; i < way.size(); ++i) {
    const Segment& segment = *way[i];
    PlannedLeg leg{.line = segment.line,
                   .direction = segment.direction,
                   .board = segment.board,
                   .alight = segment.alight,
                   .from = segment.from,
                   .to = segment.to,
                   .metres = segment.metres};
    if (!segment.line) {
      leg.departure = time;
      leg.arrival = time + segment.arrives;
    } else {
      const Minute change = i == 0 ? 0 : way[i - 1]->line ? kTransfer : kWalkSlack;
      const Minute ready = time + change;
      leg.run_start =
          first_run_at_or_after(*segment.line, segment.direction, ready - segment.leaves);
      leg.departure = leg.run_start + segment.leaves;
      leg.arrival = leg.run_start + segment.arrives;
    }
    time = leg.arrival;
    trip.push_back(leg);
  }
  if (trip.size() > 1 && !trip[0].line) {
    const Minute walk = trip[0].arrival - trip[0].departure;
    const Minute latest = trip[1].departure - kWalkSlack - walk;
    if (latest > trip[0].departure) {
      trip[0].departure = latest;
      trip[0].arrival = latest + walk;
    }
  }
  return trip;
}

// Where the next try must start so that the first ride is a later run.
std::optional<Minute> next_try(const PlannedTrip& trip) {
  Minute walking = 0;
  for (const PlannedLeg& leg : trip) {
    if (leg.line) return leg.departure - walking + 1;
    walking += leg.arrival - leg.departure;
  }
  return std::nullopt;  // a walk leaves whenever one likes
}

Minute departure(const PlannedTrip& trip) { return trip.front().departure; }
Minute arrival(const PlannedTrip& trip) { return trip.back().arrival; }

bool beats(const PlannedTrip& a, const PlannedTrip& b) {
  return departure(a) >= departure(b) && arrival(a) <= arrival(b) && a.size() <= b.size() &&
         (departure(a) > departure(b) || arrival(a) < arrival(b) || a.size() < b.size());
}

bool same_times(const PlannedTrip& a, const PlannedTrip& b) {
  return departure(a) == departure(b) && arrival(a) == arrival(b) && a.size() == b.size();
}

}  // namespace

std::optional<int> stop_by_id(std::int64_t id) {
  const auto stops = network_stops();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].id == id) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<int> stop_by_name(std::string_view name) {
  const auto stops = network_stops();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (ascii_folded(stops[i].name) == ascii_folded(name)) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::vector<PlannedTrip> plan_trips(int origin, int destination, Minute earliest,
                                    std::size_t count) {
  if (origin == destination) return {};
  std::vector<PlannedTrip> candidates;
  for (const Path& way : ways(origin, destination)) {
    for (Minute from = earliest;;) {
      PlannedTrip trip = travel(way, from);
      if (departure(trip) >= earliest + kHorizon) break;
      const std::optional<Minute> next = next_try(trip);
      candidates.push_back(std::move(trip));
      if (!next) break;
      from = *next;
    }
  }

  std::vector<PlannedTrip> kept;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    bool beaten = false;
    for (std::size_t j = 0; j < candidates.size() && !beaten; ++j) {
      beaten = beats(candidates[j], candidates[i]) ||
               (j < i && same_times(candidates[j], candidates[i]));
    }
    if (!beaten) kept.push_back(candidates[i]);
  }
  std::ranges::stable_sort(kept, [](const PlannedTrip& a, const PlannedTrip& b) {
    return std::tuple(departure(a), arrival(a), a.size()) <
           std::tuple(departure(b), arrival(b), b.size());
  });
  if (kept.size() > count) kept.resize(count);
  return kept;
}

}  // namespace demo
