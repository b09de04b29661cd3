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

// The planner text in a two-byte encoding: every capital letter and every
// non-ASCII letter of the names becomes a two-byte character, so that the
// body mixes markup with runs of ideographs or syllables, as an answer in
// that script would.
std::string two_byte_body(unsigned char first_lead, unsigned char leads, unsigned char first_trail,
                          unsigned char trails) {
  const std::string& source = latin1_body();
  std::string body;
  body.reserve(source.size() * 2);
  std::size_t n = 0;
  for (const char c : source) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && (byte < 'A' || byte > 'Z')) {
      body += c;
      continue;
    }
    body += static_cast<char>(first_lead + n % leads);
    body += static_cast<char>(first_trail + (n * 7) % trails);
    ++n;
  }
  return body;
}

// GB 2312 ideographs, KS X 1001 syllables and JIS X 0208 level-1 kanji (whose
// trail bytes skip 0x7F): ranges where every pair is a character.
const std::string& gb18030_body() {
  static const std::string body = two_byte_body(0xB0, 39, 0xA1, 94);
  return body;
}

const std::string& euc_kr_body() {
  static const std::string body = two_byte_body(0xB0, 25, 0xA1, 94);
  return body;
}

const std::string& shift_jis_body() {
  static const std::string body = two_byte_body(0x89, 15, 0x80, 0x7D);
  return body;
}

void decode_checked(benchmark::State& state, const std::string& body, const char* content_type) {
  if (base::answer_text(body, content_type).find("\uFFFD") != std::string::npos) {
    state.SkipWithError("the body holds bytes that are not characters");
    return;
  }
  decode(state, body, content_type);
}

void answer_text_gb18030_ours(benchmark::State& state) {
  decode_checked(state, gb18030_body(), "text/xml; charset=gb18030");
}

void answer_text_gb18030_copy(benchmark::State& state) { copy(state, gb18030_body()); }

void answer_text_shift_jis_ours(benchmark::State& state) {
  decode_checked(state, shift_jis_body(), "text/xml; charset=shift_jis");
}

void answer_text_shift_jis_copy(benchmark::State& state) { copy(state, shift_jis_body()); }

void answer_text_euc_kr_ours(benchmark::State& state) {
  decode_checked(state, euc_kr_body(), "text/xml; charset=euc-kr");
}

void answer_text_euc_kr_copy(benchmark::State& state) { copy(state, euc_kr_body()); }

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
BENCHMARK(answer_text_gb18030_ours)
    ->Name("answer_text_gb18030/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_gb18030_copy)
    ->Name("answer_text_gb18030/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_shift_jis_ours)
    ->Name("answer_text_shift_jis/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_shift_jis_copy)
    ->Name("answer_text_shift_jis/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_euc_kr_ours)
    ->Name("answer_text_euc_kr/ours")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(answer_text_euc_kr_copy)
    ->Name("answer_text_euc_kr/copy")
    ->ComputeStatistics(kBest, smallest)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
