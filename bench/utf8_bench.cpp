// UTF-8 validation of an answer body: the validator the HTTP layer uses
// against simdjson's, on the same bytes.

#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <string>

#include "base/utf8.h"
#include "sample_answers.h"
#include "summary.h"

namespace bench {
namespace {

// About 5 MB of planner text, with a few non-ASCII letters in its names.
const std::string& body() {
  static const std::string text = trip_answer(2000, 4);
  return text;
}

// About 5 MB in which most characters take two to four bytes, so that the
// ASCII fast paths do not decide the figure.
const std::string& wide_body() {
  static const std::string text = [] {
    const std::string words = "Nørre Þórshöfn Αθήνα Москва 東京駅 𝄞 ";
    std::string out;
    while (out.size() < 5'000'000) out += words;
    return out;
  }();
  return text;
}

template <typename Validate>
void validate(benchmark::State& state, const std::string& text, Validate is_valid) {
  if (!is_valid(text)) {
    state.SkipWithError("the UTF-8 body did not validate");
    return;
  }
  for (auto _ : state) {
    bool valid = is_valid(text);
    benchmark::DoNotOptimize(valid);
  }
  state.counters[kBytes] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

bool ours(const std::string& text) { return base::is_valid_utf8(text); }

bool simdjson_validator(const std::string& text) {
  return simdjson::validate_utf8(text.data(), text.size());
}

void utf8_validation_ours(benchmark::State& state) { validate(state, body(), ours); }
void utf8_validation_simdjson(benchmark::State& state) {
  validate(state, body(), simdjson_validator);
}
void utf8_wide_validation_ours(benchmark::State& state) { validate(state, wide_body(), ours); }
void utf8_wide_validation_simdjson(benchmark::State& state) {
  validate(state, wide_body(), simdjson_validator);
}

BENCHMARK(utf8_validation_ours)
    ->Name("utf8_validation/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(utf8_validation_simdjson)
    ->Name("utf8_validation/simdjson")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(utf8_wide_validation_ours)
    ->Name("utf8_wide_validation/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(utf8_wide_validation_simdjson)
    ->Name("utf8_wide_validation/simdjson")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
