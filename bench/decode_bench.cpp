// Figures 1 to 3: the answer decoders against the parsers under them, on the
// same text.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/answer_text.h"
#include "expat_parse.h"
#include "kolvo/json_decode.h"
#include "sample_answers.h"
#include "summary.h"
#include "vendra/xml_decode.h"

namespace bench {
namespace {

constexpr std::size_t kTrips = 2000;
constexpr std::size_t kLegsPerTrip = 4;
constexpr std::size_t kStops = 5000;
constexpr std::size_t kNotes = 5000;
constexpr std::size_t kJourneys = 2000;

const std::string& trip_text() {
  static const std::string text = trip_answer(kTrips, kLegsPerTrip);
  return text;
}

const std::string& detail_text() {
  static const std::string text = journey_detail_answer(kStops, kNotes);
  return text;
}

const std::string& search_text() {
  static const std::string text = journey_search_answer(kJourneys);
  return text;
}

// The same text with the spare room past its end that answer texts have
// (base::kTextSlack), for the JSON parser's look-ahead.
const std::string& padded_search_text() {
  static const std::string text = [] {
    std::string padded;
    padded.reserve(search_text().size() + base::kTextSlack);
    padded = search_text();
    return padded;
  }();
  return text;
}

using Clock = std::chrono::steady_clock;

// Has the allocator finish freeing what was freed before. glibc keeps small
// freed blocks apart and merges them only at the next large allocation,
// which would make the next decoding pay for the freeing before it; one
// large block taken and given back does that merging now.
void settle_freed_memory() {
  constexpr std::size_t kLargeBlock = std::size_t{64} * 1024;  // below what glibc maps apart
  void* block = std::malloc(kLargeBlock);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

// Runs `decode` once per iteration, timing the decoding only: what it made
// is freed with the clock stopped, the freeing timed apart (counter free_ms).
// Freeing the records of one answer is the caller's cost whenever it lets
// them go, not part of reading the answer.
template <class Decode>
void time_decoding(benchmark::State& state, Decode decode) {
  double free_seconds = 0;
  for (auto _ : state) {
    auto made = decode();
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    const auto start = Clock::now();
    { auto gone = std::move(made); }
    settle_freed_memory();
    free_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["free_ms"] =
      benchmark::Counter(free_seconds * 1e3, benchmark::Counter::kAvgIterations);
}

void set_bytes(benchmark::State& state, const std::string& text) {
  state.counters[kBytes] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void trip_decode_ours(benchmark::State& state) {
  const std::string& text = trip_text();
  const auto check = vendra::decode_trip_list(text);
  if (!check || check->size() != kTrips || check->front().size() != kLegsPerTrip) {
    state.SkipWithError("the sample trip answer does not decode as expected");
    return;
  }
  time_decoding(state, [&] { return vendra::decode_trip_list(text); });
  set_bytes(state, text);
}

void trip_decode_expat(benchmark::State& state) {
  const std::string& text = trip_text();
  for (auto _ : state) {
    if (!expat_parse(text)) state.SkipWithError("expat refused the sample trip answer");
  }
  set_bytes(state, text);
}

void detail_decode_ours(benchmark::State& state) {
  const std::string& text = detail_text();
  const auto check = vendra::decode_journey_detail(text);
  if (!check || check->Stop.size() != kStops || check->Note.size() != kNotes) {
    state.SkipWithError("the sample journey detail does not decode as expected");
    return;
  }
  time_decoding(state, [&] { return vendra::decode_journey_detail(text); });
  set_bytes(state, text);
}

void detail_decode_expat(benchmark::State& state) {
  const std::string& text = detail_text();
  for (auto _ : state) {
    if (!expat_parse(text)) state.SkipWithError("expat refused the sample journey detail");
  }
  set_bytes(state, text);
}

// The answer text as the client hands it over, with room past its end.
void search_decode_ours(benchmark::State& state) {
  const std::string& text = padded_search_text();
  const auto check = kolvo::decode_journey_search(text, text.capacity());
  if (!check || check->size() != 1 || check->front().journeys.size() != kJourneys) {
    state.SkipWithError("the sample journey search does not decode as expected");
    return;
  }
  time_decoding(state, [&] { return kolvo::decode_journey_search(text, text.capacity()); });
  set_bytes(state, text);
}

// Visits every value below `value` the way a decoder that reads them all
// must: keys and strings unescaped, numbers parsed, containers walked.
simdjson::error_code visit(simdjson::ondemand::value value) {
  namespace od = simdjson::ondemand;
  od::json_type type;
  if (auto error = value.type().get(type)) return error;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if (auto error = value.get_object().get(object)) return error;
      for (auto field : object) {
        std::string_view key;
        if (auto error = field.unescaped_key().get(key)) return error;
        benchmark::DoNotOptimize(key);
        if (auto error = visit(field.value())) return error;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::array: {
      od::array array;
      if (auto error = value.get_array().get(array)) return error;
      for (auto element : array) {
        od::value item;
        if (auto error = element.get(item)) return error;
        if (auto error = visit(item)) return error;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::string: {
      std::string_view text;
      if (auto error = value.get_string().get(text)) return error;
      benchmark::DoNotOptimize(text);
      return simdjson::SUCCESS;
    }
    case od::json_type::number: {
      od::number number;
      if (auto error = value.get_number().get(number)) return error;
      benchmark::DoNotOptimize(number);
      return simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
      bool flag = false;
      if (auto error = value.get_bool().get(flag)) return error;
      benchmark::DoNotOptimize(flag);
      return simdjson::SUCCESS;
    }
    case od::json_type::null: {
      bool null = false;
      if (auto error = value.is_null().get(null)) return error;
      return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
  }
  return simdjson::INCORRECT_TYPE;
}

// simdjson On-Demand visiting every value of the same text, building
// nothing: one parser, kept and warmed across the runs, the text padded once
// beforehand, as the decoder finds answer texts.
void search_decode_simdjson_ondemand(benchmark::State& state) {
  const std::string& text = padded_search_text();
  simdjson::ondemand::parser parser;
  const auto walk = [&] {
    simdjson::ondemand::document doc;
    if (auto error = parser.iterate(text.data(), text.size(), text.capacity()).get(doc)) {
      return error;
    }
    simdjson::ondemand::value root;
    if (auto error = doc.get_value().get(root)) return error;
    return visit(root);
  };
  if (walk() != simdjson::SUCCESS) {
    state.SkipWithError("simdjson refused the sample journey search");
    return;
  }
  for (auto _ : state) {
    const auto error = walk();
    benchmark::DoNotOptimize(error);
  }
  set_bytes(state, text);
}

BENCHMARK(trip_decode_ours)
    ->Name("trip_decode/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(trip_decode_expat)
    ->Name("trip_decode/expat")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(detail_decode_ours)
    ->Name("detail_decode/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(detail_decode_expat)
    ->Name("detail_decode/expat")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(search_decode_ours)
    ->Name("search_decode/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(search_decode_simdjson_ondemand)
    ->Name("search_decode/simdjson_ondemand")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
