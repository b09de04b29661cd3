// Figure 10: answers whose cost must stay linear in their size, through the
// decoder the program reads a trip answer with (its body in the transfer's
// pieces): one long attribute value, many attributes each holding a
// reference to an undefined entity, and deep nesting. Each is a short trip
// answer with the attributes on its root element (which the decoder reads,
// dropping attributes it does not know) and the nesting in its first leg
// (an element the leg does not know, which the decoder skips).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "fresh_memory.h"
#include "sample_answers.h"
#include "summary.h"
#include "vendra/trip_list.h"
#include "xml_answer_sink.h"

namespace bench {
namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// What libcurl hands over at a time (CURL_MAX_WRITE_SIZE).
constexpr std::size_t kTransferPiece = std::size_t{16} * 1024;

// A trip answer of one trip with `attributes` in its root's start tag and
// `content` first in its first leg, a record whose unknown elements the
// decoder skips.
std::string answer_with(std::string_view attributes, std::string_view content) {
  std::string answer = trip_answer(1, 4);
  const std::size_t leg = answer.find("<Leg ");
  answer.insert(answer.find('>', leg) + 1, content);
  const std::string_view root = "<TripList";
  answer.insert(answer.find(root) + root.size(), attributes);
  return answer;
}

std::string long_attribute_value(std::size_t bytes) {
  std::string value(bytes, 'x');
  for (std::size_t i = 0; i < value.size(); i += 61) value[i] = ' ';
  return answer_with(" note=\"" + value + "\"", "");
}

// `count` attributes, or as many as make about `bytes`.
std::string undefined_entity_attributes(std::size_t count, std::size_t bytes = 0) {
  std::string attributes;
  for (std::size_t i = 0; bytes > 0 ? attributes.size() < bytes : i < count; ++i) {
    attributes += " a" + std::to_string(i) + "=\"&stop;\"";
  }
  return answer_with(attributes, "");
}

std::string deep_nesting(std::size_t bytes) {
  const std::string_view open = "<Deep>";
  const std::string_view close = "</Deep>";
  const std::size_t depth = bytes / (open.size() + close.size());
  std::string content;
  content.reserve(depth * (open.size() + close.size()));
  for (std::size_t i = 0; i < depth; ++i) content += open;
  for (std::size_t i = 0; i < depth; ++i) content += close;
  return answer_with("", content);
}

// The decoding of one answer as the client does it, in the thread's CPU
// time; `per_megabyte` has the table divide that by the answer's size.
void decode(benchmark::State& state, const std::string& answer, bool per_megabyte) {
  const auto run = [&] {
    vendra::XmlAnswerSink<vendra::TripList> sink;
    sink.begin(200, "text/xml; charset=utf-8");
    for (std::size_t at = 0; at < answer.size(); at += kTransferPiece) {
      sink.piece(std::string_view(answer).substr(at, kTransferPiece));
    }
    return sink.finish("text/xml; charset=utf-8");
  };
  // Each size alike (see there): large blocks fresh every time, and the
  // heap's small ones as one untimed reading of the same answer left them.
  take_fresh_memory();
  benchmark::DoNotOptimize(run());
  for (auto _ : state) {
    const auto trips = run();
    if (!trips || trips->size() != 1) {
      state.SkipWithError(trips ? "the answer decoded to another list"
                                : ("the answer was refused: " + trips.error().message).c_str());
      break;
    }
    benchmark::DoNotOptimize(trips);
  }
  state.counters[kBytes] = static_cast<double>(answer.size());
  if (per_megabyte) state.counters[kItems] = static_cast<double>(answer.size()) / kMegabyte;
}

void attribute_value(benchmark::State& state, std::size_t megabytes, bool per_megabyte) {
  decode(state, long_attribute_value(megabytes * kMegabyte), per_megabyte);
}

void undefined_entities_sized(benchmark::State& state, std::size_t megabytes) {
  decode(state, undefined_entity_attributes(0, megabytes * kMegabyte), true);
}

void undefined_entities_counted(benchmark::State& state, std::size_t count) {
  decode(state, undefined_entity_attributes(count), false);
}

void nesting(benchmark::State& state, std::size_t megabytes) {
  decode(state, deep_nesting(megabytes * kMegabyte), true);
}

#define VENDRA_LINEAR(function, name, ...)       \
  BENCHMARK_CAPTURE(function, name, __VA_ARGS__) \
      ->Name("linear_cost/" #name)               \
      ->ComputeStatistics(kBest, smallest)       \
      ->Iterations(1)                            \
      ->Unit(benchmark::kMillisecond)

// Sizes 1 and 64 MB for the time per MB; 8 and 32 MB, and 20,000 and 80,000
// attributes, for the time itself.
VENDRA_LINEAR(attribute_value, attribute_value_1MB, 1, true);
VENDRA_LINEAR(attribute_value, attribute_value_8MB, 8, false);
VENDRA_LINEAR(attribute_value, attribute_value_32MB, 32, false);
VENDRA_LINEAR(attribute_value, attribute_value_64MB, 64, true);
VENDRA_LINEAR(undefined_entities_sized, undefined_entities_1MB, 1);
VENDRA_LINEAR(undefined_entities_sized, undefined_entities_64MB, 64);
VENDRA_LINEAR(undefined_entities_counted, undefined_entities_20000, 20000);
VENDRA_LINEAR(undefined_entities_counted, undefined_entities_80000, 80000);
VENDRA_LINEAR(nesting, nesting_1MB, 1);
VENDRA_LINEAR(nesting, nesting_64MB, 64);

}  // namespace
}  // namespace bench
