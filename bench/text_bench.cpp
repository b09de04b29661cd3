// Figure 4: an answer body turned into text, against a plain copy of its bytes.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "base/answer_text.h"
#include "sample_answers.h"
#include "summary.h"

namespace bench {
namespace {

// About 5 MB of planner text, with a few non-ASCII letters in its names.
const std::string& utf8_body() {
  static const std::string body = trip_answer(2000, 4);
  return body;
}

const std::string& latin1_body() {
  static const std::string body = latin1_from_utf8(utf8_body());
  return body;
}

void decode(benchmark::State& state, const std::string& body, const char* content_type) {
  for (auto _ : state) {
    std::string text = base::answer_text(body, content_type);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.counters[kBytes] = static_cast<double>(body.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// What any answer costs at least: the bytes copied into a string of its own.
void copy(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    std::string text(body);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.counters[kBytes] = static_cast<double>(body.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void answer_text_utf8_ours(benchmark::State& state) {
  if (base::answer_text(utf8_body(), "text/xml; charset=utf-8") != utf8_body()) {
    state.SkipWithError("the UTF-8 body did not come back unchanged");
    return;
  }
  decode(state, utf8_body(), "text/xml; charset=utf-8");
}

void answer_text_utf8_copy(benchmark::State& state) { copy(state, utf8_body()); }

// The body taken over, as the clients hand it on: a body of its own for each
// run, with the room past its end the transfer leaves, made and freed with
// the clock stopped.
void answer_text_utf8_taken(benchmark::State& state) {
  const std::string& source = utf8_body();
  for (auto _ : state) {
    state.PauseTiming();
    std::string body;
    body.reserve(source.size() + base::kTextSlack);
    body = source;
    state.ResumeTiming();
    std::string text = base::answer_text(std::move(body), "text/xml; charset=utf-8");
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
    state.PauseTiming();
    if (text.size() != source.size()) state.SkipWithError("the UTF-8 body did not come back whole");
    { auto gone = std::move(text); }
    state.ResumeTiming();
  }
  state.counters[kBytes] = static_cast<double>(source.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void answer_text_latin1_ours(benchmark::State& state) {
  if (base::answer_text(latin1_body(), "text/xml; charset=ISO-8859-1") != utf8_body()) {
    state.SkipWithError("the ISO-8859-1 body did not decode to the UTF-8 text");
    return;
  }
  decode(state, latin1_body(), "text/xml; charset=ISO-8859-1");
}

void answer_text_latin1_copy(benchmark::State& state) { copy(state, latin1_body()); }

BENCHMARK(answer_text_utf8_ours)
    ->Name("answer_text_utf8/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_utf8_copy)
    ->Name("answer_text_utf8/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_utf8_taken)
    ->Name("answer_text_utf8/taken")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_latin1_ours)
    ->Name("answer_text_latin1/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_latin1_copy)
    ->Name("answer_text_latin1/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
