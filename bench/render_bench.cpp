// Figure 5: the leg table of a long trip and the debug rendering of many
// journeys, per item, against a plain copy of the same output.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kolvo/json_decode.h"
#include "kolvo/records.h"
#include "sample_answers.h"
#include "summary.h"
#include "vendra-shell/format_trip.h"

namespace bench {
namespace {

constexpr std::size_t kLegs = 100;
constexpr std::size_t kJourneys = 1000;

// Built on the first call and kept for the whole process, so both format_trip benchmarks render
// the same 100 legs.
const vendra::Trip& trip() {
  static const vendra::Trip trip = long_trip(kLegs);
  return trip;
}

// Decodes the generated JSON once, on first use. A failed decode or an answer without blocks
// yields an empty vector instead of an error, which is why debug_journeys_ours checks the size
// before it measures.
const std::vector<kolvo::Journey>& journeys() {
  static const std::vector<kolvo::Journey> journeys = [] {
    auto blocks = kolvo::decode_journey_search(journey_search_answer(kJourneys));
    if (!blocks || blocks->empty()) return std::vector<kolvo::Journey>{};
    return std::move(blocks->front().journeys);
  }();
  return journeys;
}

void format_trip_ours(benchmark::State& state) {
  for (auto _ : state) {
    std::string table = vendra_shell::format_trip(trip());
    // The two calls make the compiler treat the string's bytes as read, so it cannot drop the
    // rendering as unused work.
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  state.counters[kItems] = 1;
}

void format_trip_copy(benchmark::State& state) {
  // Rendered before the loop, so that only allocating and copying a string of the same length is
  // timed.
  const std::string table = vendra_shell::format_trip(trip());
  for (auto _ : state) {
    std::string copy(table);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.counters[kItems] = 1;
}

void debug_journeys_ours(benchmark::State& state) {
  // The first call to journeys() also happens here, which keeps generating and decoding the answer
  // out of the timed loop.
  if (journeys().size() != kJourneys) {
    state.SkipWithError("the sample journeys did not decode");
    return;
  }
  for (auto _ : state) {
    for (const auto& journey : journeys()) {
      std::string line = kolvo::debug_string(journey);
      benchmark::DoNotOptimize(line.data());
      benchmark::ClobberMemory();
    }
  }
  // One iteration renders all 1000 journeys, and this count lets the time be given per journey.
  state.counters[kItems] = static_cast<double>(kJourneys);
}

void debug_journeys_copy(benchmark::State& state) {
  std::vector<std::string> lines;
  // The lines are rendered up front, one string per journey, so the loop below makes as many
  // separate strings as debug_journeys_ours does.
  for (const auto& journey : journeys()) lines.push_back(kolvo::debug_string(journey));
  for (auto _ : state) {
    for (const auto& line : lines) {
      std::string copy(line);
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
  }
  state.counters[kItems] = static_cast<double>(kJourneys);
}

BENCHMARK(format_trip_ours)
    ->Name("format_trip/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(format_trip_copy)
    ->Name("format_trip/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(debug_journeys_ours)
    ->Name("debug_journeys/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(debug_journeys_copy)
    ->Name("debug_journeys/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
