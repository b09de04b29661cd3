// The spike behind figures 1 and 2: our XML reader alone, with a handler
// that does nothing, against expat alone on the same answers.

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <string_view>

#include "expat_parse.h"
#include "sample_answers.h"
#include "summary.h"
#include "xml/xml_reader.h"

namespace bench {
namespace {

// Answers true to each callback and keeps nothing, so that the time measured is the reader's own.
class Ignore final : public vendra::xml::Handler {
 public:
  bool start_element(std::string_view name,
                     std::span<const vendra::xml::Attribute> attributes) override {
    // Makes the compiler treat the name and the attributes as used, so that the work of producing
    // them is not optimised away.
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(attributes);
    return true;
  }
  bool end_element(std::string_view /*name*/) override { return true; }
  bool text(std::string_view /*text*/) override { return true; }
  bool entity_reference(std::string_view /*name*/) override { return true; }
};

// Makes a new reader for each call, so its construction is part of the time. The whole answer goes
// in as one piece, and the verdict is that of finish().
bool read_alone(std::string_view text) {
  Ignore ignore;
  vendra::xml::Reader reader(ignore);
  reader.feed(text);
  return reader.finish();
}

// Built on the first call and kept, so both parsers read the very same string.
const std::string& trip_text() {
  static const std::string text = trip_answer(2000, 4);
  return text;
}

const std::string& detail_text() {
  static const std::string text = journey_detail_answer(5000, 5000);
  return text;
}

// The parser and the text are template arguments, so each pair becomes a benchmark function of its
// own.
template <bool (*Read)(std::string_view), const std::string& (*Text)()>
void read(benchmark::State& state) {
  // Fetched before the loop, which keeps the making of the sample out of the time.
  const std::string& text = Text();
  for (auto _ : state) {
    if (!Read(text)) state.SkipWithError("the sample answer was refused");
  }
  state.counters[kBytes] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

BENCHMARK(read<&read_alone, &trip_text>)
    ->Name("trip_read/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read<&expat_parse, &trip_text>)
    ->Name("trip_read/expat")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read<&read_alone, &detail_text>)
    ->Name("detail_read/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read<&expat_parse, &detail_text>)
    ->Name("detail_read/expat")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
