/*
 * Condenses a whole benchmark session into one Markdown table that sets our code beside a
 * reference, figure by figure. As results arrive, the reporter files each usable run by benchmark
 * name into two maps, one of medians and one of best repetitions. Once the benchmarks have run,
 * the table printer walks the fixed list of rows, looks up both names of each row and turns the
 * runs into plain numbers. It then formats these, divides them and judges them against the row's
 * target. Medians supply the values shown, while targets on a ratio are decided by the best
 * repetitions. A row finds its benchmarks by exact name only, so a renamed benchmark shows as not
 * run.
 */
#include "summary.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <string_view>

namespace bench {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// What a row compares, read from the two runs.
enum class Metric {
  // The one metric here where more is better, so rows that use it take kRatioAtLeast if they have
  // a target, while time and memory rows take kRatioAtMost.
  kThroughput,    // MB/s of input: counter kBytes over the time of one iteration
  kTimePerItem,   // time of one iteration over counter kItems
  kCount,         // a counter, as it stands
  kMegabytes,     // a counter in kilobytes, shown in megabytes
  kMilliseconds,  // a counter in milliseconds
};

// Throughput rows are judged on ours / reference, connection counts on ours.
enum class Target { kNone, kRatioAtLeast, kRatioAtMost, kOursEquals, kOursAtMost };

// One line of the table. The rows below fill it by position, so reordering the fields or inserting
// one in the middle changes the meaning of every row. The views own nothing; they point at string
// literals and the constant counter names, which live as long as the program.
struct Row {
  // Written into a Markdown cell as it stands, so it must not contain a vertical bar.
  std::string_view figure;
  // Must equal the name the benchmark is registered under, without the suffixes the library adds
  // for arguments or repetitions.
  std::string_view ours;
  // May be the same benchmark as `ours`; the two sides then differ only through reference_counter,
  // as in the rows of peak memory over answer size.
  std::string_view reference;
  Metric metric;
  std::string_view counter{};  // kCount, kMegabytes and kMilliseconds only
  // Left at kNone, the row is only a report: its values are shown but get no verdict.
  Target target = Target::kNone;
  // A ratio or a count, depending on `target`; not read when that is kNone.
  double target_value = 0;
  // When set, the reference's value is this counter rather than `counter`.
  std::string_view reference_counter{};
};

// The figures, in the order of the table. Each reference runs in the same
// process, on the same bytes, interleaved with ours.
constexpr std::array kRows = {
    Row{"0a XML reader alone vs expat alone, trip answer (handlers doing nothing)",
        "trip_read/ours",
        "trip_read/expat",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        6},
    Row{"0b XML reader alone vs expat alone, journey detail (handlers doing nothing)",
        "detail_read/ours",
        "detail_read/expat",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        6},
    Row{"1 trip answer decode vs expat alone (handlers doing nothing)",
        "trip_decode/ours",
        "trip_decode/expat",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        2.5},
    Row{"2 journey-detail decode vs expat alone (handlers doing nothing)",
        "detail_decode/ours",
        "detail_decode/expat",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        2.5},
    Row{"3 journey search decode vs simdjson On-Demand, every value",
        "search_decode/ours",
        "search_decode/simdjson_ondemand",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.5},
    Row{"4a answer text, UTF-8 vs copy",
        "answer_text_utf8/ours",
        "answer_text_utf8/copy",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.5},
    Row{"4b answer text, ISO-8859-1 vs copy",
        "answer_text_latin1/ours",
        "answer_text_latin1/copy",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.25},
    Row{"4c answer text, UTF-8 body taken over (vs copy)", "answer_text_utf8/taken",
        "answer_text_utf8/copy", Metric::kThroughput},
    // Targets: the ratios the converters of the Unicode library used before
    // had on their best runs (bench/RESULTS.md), which our decoders replaced.
    Row{"4d answer text, gb18030 vs copy",
        "answer_text_gb18030/ours",
        "answer_text_gb18030/copy",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.013},
    Row{"4e answer text, Shift_JIS vs copy",
        "answer_text_shift_jis/ours",
        "answer_text_shift_jis/copy",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.015},
    Row{"4f answer text, EUC-KR vs copy",
        "answer_text_euc_kr/ours",
        "answer_text_euc_kr/copy",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.015},
    Row{"5a format_trip, 100 legs, per trip (vs copy of output)", "format_trip/ours",
        "format_trip/copy", Metric::kTimePerItem},
    Row{"5b journey debug rendering, per journey (vs copy of output)", "debug_journeys/ours",
        "debug_journeys/copy", Metric::kTimePerItem},
    Row{"6a session over TLS, per command (vs libcurl GET)",
        "session/ours",
        "session/libcurl",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        2},
    Row{"6b planner connections per session, shared client", "session/ours", "session/libcurl",
        Metric::kCount, kPlannerConnections, Target::kOursEquals, 1},
    Row{"6c journey-detail connections per session", "session/ours", "session/libcurl",
        Metric::kCount, kDetailConnections},
    // A report: what remains is the new connection and TLS handshake every
    // `details` opens, which a ratio on loopback overstates.
    Row{"6d details per command (vs next per command, same session)", "session/ours",
        "session/ours", Metric::kMilliseconds, kDetailsMs, Target::kNone, 0, kNextMs},
    // Target: the main thread and the transfer engine's, however many clients.
    Row{"6e threads of the program during a command", "session/ours", "session/ours",
        Metric::kCount, kThreads, Target::kOursAtMost, 2},
    Row{"7a start-up to first prompt (vs curl run)",
        "startup/ours",
        "startup/curl",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        1.0},
    Row{"7b peak resident memory at the first prompt (vs curl run)", "startup/ours", "startup/curl",
        Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 1.1},
    Row{"8a nexts, trip list XML, 64 MB, end to end (vs curl)",
        "large_answer/nexts/ours",
        "large_answer/nexts/curl",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.12},
    Row{"8a peak memory of the command / answer size", "large_answer/nexts/ours",
        "large_answer/nexts/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 1.5,
        kAnswerKb},
    Row{"8b details 1, journey detail XML, 64 MB, end to end (vs curl)",
        "large_answer/details/ours",
        "large_answer/details/curl",
        Metric::kThroughput,
        {},
        Target::kRatioAtLeast,
        0.12},
    Row{"8b peak memory of the command / answer size", "large_answer/details/ours",
        "large_answer/details/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 1.5,
        kAnswerKb},
    Row{"8g loc, location list XML, 64 MB, end to end (vs curl)", "large_answer/loc/ours",
        "large_answer/loc/curl", Metric::kThroughput},
    // Target: 1.5 times the answer and 20 MB, for the 64 MB answer.
    Row{"8g peak memory of the command / answer size", "large_answer/loc/ours",
        "large_answer/loc/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost,
        1.5 + 20.0 / 64, kAnswerKb},
    Row{"8a nexts end to end (vs expat alone, handlers doing nothing, same text)",
        "large_answer/nexts/ours", "large_answer/nexts/expat", Metric::kThroughput},
    Row{"8b details 1 end to end (vs expat alone, handlers doing nothing, same text)",
        "large_answer/details/ours", "large_answer/details/expat", Metric::kThroughput},
    Row{"8c kolvo, large seats answer, 64 MB, end to end (vs curl)",
        "large_answer/kolvo_seats/ours", "large_answer/kolvo_seats/curl", Metric::kThroughput},
    Row{"8c peak memory of the command / answer size", "large_answer/kolvo_seats/ours",
        "large_answer/kolvo_seats/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 3.0,
        kAnswerKb},
    Row{"8d kolvo, many journeys, 64 MB, end to end (vs curl)", "large_answer/kolvo_journeys/ours",
        "large_answer/kolvo_journeys/curl", Metric::kThroughput},
    Row{"8d peak memory of the command / answer size", "large_answer/kolvo_journeys/ours",
        "large_answer/kolvo_journeys/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost,
        3.0, kAnswerKb},
    Row{"8e kolvo, one journey of many ticket offers, 64 MB, end to end (vs curl)",
        "large_answer/kolvo_offers/ours", "large_answer/kolvo_offers/curl", Metric::kThroughput},
    Row{"8e peak memory of the command / answer size", "large_answer/kolvo_offers/ours",
        "large_answer/kolvo_offers/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 3.0,
        kAnswerKb},
    Row{"8f match, one journey of many ticket offers (debug text), 64 MB, end to end (vs curl)",
        "large_answer/match/ours", "large_answer/match/curl", Metric::kThroughput},
    Row{"8f peak memory of the command / answer size", "large_answer/match/ours",
        "large_answer/match/ours", Metric::kMegabytes, kPeakRssKb, Target::kRatioAtMost, 3.0,
        kAnswerKb},
    // Against the 32 MB body: a step in CPU time per MB shows as a ratio above 1.
    Row{"9 body of 64 MB through the HTTP layer, CPU per MB (vs 32 MB)", "body_fetch/64MB",
        "body_fetch/32MB", Metric::kTimePerItem},
    Row{"9 body of 128 MB through the HTTP layer, CPU per MB (vs 32 MB)", "body_fetch/128MB",
        "body_fetch/32MB", Metric::kTimePerItem},
    Row{"9 body of 256 MB through the HTTP layer, CPU per MB (vs 32 MB)", "body_fetch/256MB",
        "body_fetch/32MB", Metric::kTimePerItem},
    Row{"9 body of 32 MB, peak memory / body size", "body_fetch/32MB", "body_fetch/32MB",
        Metric::kMegabytes, kPeakRssKb, Target::kNone, 0, kAnswerKb},
    Row{"9 body of 64 MB, peak memory / body size", "body_fetch/64MB", "body_fetch/64MB",
        Metric::kMegabytes, kPeakRssKb, Target::kNone, 0, kAnswerKb},
    Row{"9 body of 128 MB, peak memory / body size", "body_fetch/128MB", "body_fetch/128MB",
        Metric::kMegabytes, kPeakRssKb, Target::kNone, 0, kAnswerKb},
    Row{"9 body of 256 MB, peak memory / body size", "body_fetch/256MB", "body_fetch/256MB",
        Metric::kMegabytes, kPeakRssKb, Target::kNone, 0, kAnswerKb},
    // A trip answer whose cost must stay linear however its tokens run:
    // the decoding's CPU time, per MB or whole.
    Row{"10a one long attribute value, time per MB, 64 MB (vs 1 MB)",
        "linear_cost/attribute_value_64MB",
        "linear_cost/attribute_value_1MB",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        1.3},
    Row{"10b one 32 MB attribute value, time (vs one of 8 MB)",
        "linear_cost/attribute_value_32MB",
        "linear_cost/attribute_value_8MB",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        4.5},
    Row{"10c attributes each holding an undefined entity, time per MB, 64 MB (vs 1 MB)",
        "linear_cost/undefined_entities_64MB",
        "linear_cost/undefined_entities_1MB",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        1.3},
    Row{"10d 80,000 attributes each holding an undefined entity, time (vs 20,000)",
        "linear_cost/undefined_entities_80000",
        "linear_cost/undefined_entities_20000",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        4.5},
    Row{"10e deep nesting, time per MB, 64 MB (vs 1 MB)",
        "linear_cost/nesting_64MB",
        "linear_cost/nesting_1MB",
        Metric::kTimePerItem,
        {},
        Target::kRatioAtMost,
        1.3},
};

// A counter the benchmark did not set reads as 0, the same as one set to 0. Callers rely on this:
// a missing item count becomes one item, and a zero reference value yields no division.
double counter(const Run& run, std::string_view name) {
  const auto it = run.counters.find(std::string(name));
  return it == run.counters.end() ? 0 : it->second.value;
}

// Seconds of one iteration: the measured (or manual) time for benchmarks that
// ask for it, the thread's CPU time for the rest.
double seconds(const Run& run) {
  // The match is on the whole string, so any other time type, including an empty one, falls
  // through to CPU time.
  const bool wall =
      run.run_name.time_type == "real_time" || run.run_name.time_type == "manual_time";
  const double time = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
  // The library's adjusted times are already scaled to the unit the benchmark reports in, so the
  // scale is divided out again. With microseconds, 2500 / 1e6 gives 0.0025 s. This lets rows
  // compare benchmarks registered with different units.
  return time / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// Gives a run's value in the unit that shown() expects: MB/s, seconds, a plain count or megabytes.
// Pass `reference` as true for the right-hand side, or a row with its own reference counter would
// compare a counter with itself and come out as 1.
double value_of(const Row& row, const Run& run, bool reference = false) {
  // In row 6d both sides are the same run: ours reads details_ms and the reference reads next_ms.
  // Throughput and time per item use fixed counters and ignore this name.
  const std::string_view name =
      reference && !row.reference_counter.empty() ? row.reference_counter : row.counter;
  switch (row.metric) {
    case Metric::kThroughput:
      // Decimal megabytes: 5,000,000 bytes in 0.0025 s is 2000 MB/s.
      return counter(run, kBytes) / seconds(run) / 1e6;
    case Metric::kTimePerItem:
      // A benchmark without an item count, or with one below 1, is taken as one item per
      // iteration, which also keeps the division away from zero.
      return seconds(run) / std::max(1.0, counter(run, kItems));
    case Metric::kCount:
      return counter(run, name);
    case Metric::kMegabytes:
      // Binary megabytes, unlike the throughput above. For peak memory over answer size, 98304 KB
      // against 65536 KB becomes 96 MB against 64 MB, a ratio of 1.5.
      return counter(run, name) / 1024;
    case Metric::kMilliseconds:
      // Turned into seconds so that shown() can treat it like a measured time: 12.5 becomes 0.0125
      // and prints as 12.50 ms.
      return counter(run, name) / 1e3;
  }
  // Every metric has returned by now; a new one needs its own case above, or it would read as 0.
  return 0;
}

// The pattern must take exactly one double, since it reaches snprintf unchecked. Text beyond 63
// characters is cut off, with the terminator kept.
std::string format(const char* pattern, double value) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), pattern, value);
  return text.data();
}

// Expects the units value_of() returns, so both time metrics arrive in seconds.
std::string shown(const Row& row, double value) {
  switch (row.metric) {
    case Metric::kThroughput:
      return format("%.0f MB/s", value);
    case Metric::kTimePerItem:
    case Metric::kMilliseconds:
      // The largest unit that gives at least 1 is chosen, up to milliseconds: 0.0025 prints as
      // 2.50 ms, 4.2e-7 as 420 ns, and 12 s as 12000.00 ms.
      if (value >= 1e-3) return format("%.2f ms", value * 1e3);
      if (value >= 1e-6) return format("%.2f us", value * 1e6);
      return format("%.0f ns", value * 1e9);
    case Metric::kCount:
      // The median of an even number of repetitions can fall between two counts; 1.5 prints as
      // 1.50, while a whole 2 prints as 2.
      return value == std::floor(value) ? format("%.0f", value) : format("%.2f", value);
    case Metric::kMegabytes:
      return format("%.1f MB", value);
  }
  return {};
}

// Ratios near a target keep three digits, so that the shown value agrees
// with the verdict.
std::string ratio_text(double ratio) { return format(ratio < 10 ? "%.3f" : "%.1f", ratio); }

// Two decimals, or three where the target has them (the small ratios of 4d-4f).
const char* ratio_format(double value, std::string_view relation) {
  // Looks for anything left after the second decimal. 0.013 gives 1.3, which is 0.3 away from a
  // whole number, so three decimals are used; 0.25 gives 25 and gets two. The tolerance absorbs
  // binary rounding, as 1.1 times 100 is not exactly 110.
  const bool third = std::fabs(value * 100 - std::round(value * 100)) > 1e-9;
  if (relation == ">=") return third ? "ratio >= %.3f" : "ratio >= %.2f";
  return third ? "ratio <= %.3f" : "ratio <= %.2f";
}

// The limit as printed may be rounded, while the verdict uses the stored number: row 8g's 1.5 + 20
// / 64 is 1.8125 but is shown with three decimals. Count targets print without decimals and so
// should be whole.
std::string target_text(const Row& row) {
  switch (row.target) {
    case Target::kNone:
      return "report";
    case Target::kRatioAtLeast:
      return format(ratio_format(row.target_value, ">="), row.target_value);
    case Target::kRatioAtMost:
      return format(ratio_format(row.target_value, "<="), row.target_value);
    case Target::kOursEquals:
      return format("ours = %.0f", row.target_value);
    case Target::kOursAtMost:
      return format("ours <= %.0f", row.target_value);
  }
  return {};
}

// Ratio targets look only at `ratio` and count targets only at `ours`. Both are compared
// unrounded, and a value exactly on its limit counts as met.
std::string met_text(const Row& row, double ours, double ratio) {
  switch (row.target) {
    case Target::kNone:
      return "-";
    case Target::kRatioAtLeast:
      return ratio >= row.target_value ? "met" : "NOT met";
    case Target::kRatioAtMost:
      return ratio <= row.target_value ? "met" : "NOT met";
    case Target::kOursEquals:
      // Exact equality is meant for whole counts; a median of 1.5 connections does not meet a
      // target of 1.
      return ours == row.target_value ? "met" : "NOT met";
    case Target::kOursAtMost:
      return ours <= row.target_value ? "met" : "NOT met";
  }
  return {};
}

// Takes the first matching line, as the file repeats its entry for each CPU. If the file cannot be
// opened or has no such line, the loop ends and the answer is "unknown".
std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.starts_with("model name")) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown";
}

}  // namespace

// Has the signature the library wants for a custom statistic, and the benchmarks register it under
// kBest. The empty case is handled first because min_element would return the end iterator, which
// must not be dereferenced. For 3.1, 2.9 and 3.4 it gives 2.9.
double smallest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The library calls this repeatedly as benchmarks finish, so the maps build up across calls. The
// base class goes first to keep the usual console output.
void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
  benchmark::ConsoleReporter::ReportRuns(reports);
  for (const Run& run : reports) {
    // A benchmark that stopped with SkipWithError leaves no entry, so its row prints as not run
    // instead of showing a meaningless time.
    if (run.error_occurred) continue;
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    // Without repetitions the library makes no aggregates, so the one run serves as both median
    // and best. With repetitions, the individual runs are passed over here and only their
    // aggregates are kept.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if (single || (aggregate && run.aggregate_name == "median")) {
      // Keyed by the bare function name, which carries no argument or repetition suffix. A later
      // run under the same name replaces the earlier one.
      medians_.insert_or_assign(run.run_name.function_name, run);
    }
    // The statistic is applied to time and to each counter separately, so the smallest time and
    // the smallest peak memory here may come from different repetitions.
    if (single || (aggregate && run.aggregate_name == kBest)) {
      bests_.insert_or_assign(run.run_name.function_name, run);
    }
  }
}

// Prints every row in kRows order, whether or not its benchmarks ran, and changes nothing stored.
// Call it after the benchmarks have been reported.
void SummaryReporter::print_table(std::ostream& out) const {
  // The heading gives one number for the whole table: the highest repetition count among the
  // stored medians, and at least 1.
  long repetitions = 1;
  for (const auto& [name, run] : medians_) {
    repetitions = std::max<long>(repetitions, run.repetitions);
  }
  out << "\nMachine: " << sysconf(_SC_NPROCESSORS_ONLN) << " CPUs online (nproc), " << cpu_model()
      << "\nOurs, reference and ratio are medians of " << repetitions
      << " repetition(s), each interleaved at random with the others; figures 1-5 and 10 in CPU "
         "time "
         "of the measuring thread, 6-8 in wall time, 9 in the fetching process's CPU time. Ratio = "
         "ours / reference. "
         "Beside it, the ratio of the best repetitions, the least disturbed by the machine's "
         "other work; that ratio decides whether a target of a ratio is met.\n\n";
  // Seven columns; both the normal path and the not-run path below must write seven cells.
  out << "| figure | ours | reference | ratio | ratio, best runs | target | met |\n"
         "|---|---|---|---|---|---|---|\n";
  // Returns a pointer into the map, or null if the name has no entry. The pointers stay valid
  // because nothing here modifies the maps.
  const auto find = [](const std::map<std::string, Run>& runs, std::string_view name) {
    const auto it = runs.find(std::string(name));
    return it == runs.end() ? nullptr : &it->second;
  };
  for (const Row& row : kRows) {
    const Run* ours = find(medians_, row.ours);
    const Run* reference = find(medians_, row.reference);
    out << "| " << row.figure << " | ";
    // One missing side is enough to blank the row, since no ratio could be formed; the target is
    // still shown.
    if (ours == nullptr || reference == nullptr) {
      out << "not run | not run | - | - | " << target_text(row) << " | - |\n";
      continue;
    }
    const double ours_value = value_of(row, *ours);
    const double reference_value = value_of(row, *reference, true);
    // A reference of zero gives a ratio of 0 instead of a division by zero. This median ratio is
    // for display; no verdict depends on it.
    const double ratio = reference_value == 0 ? 0 : ours_value / reference_value;
    const Run* best_ours = find(bests_, row.ours);
    const Run* best_reference = find(bests_, row.reference);
    // A missing best run and one whose value is 0 both end up as 0 here, so a single test below
    // rules out both.
    const double best_reference_value =
        best_reference == nullptr ? 0 : value_of(row, *best_reference, true);
    // Stays empty when no best ratio can be formed, which prints as a dash, unlike the median
    // ratio's 0.
    std::optional<double> best_ratio;
    if (best_ours != nullptr && best_reference_value != 0) {
      best_ratio = value_of(row, *best_ours) / best_reference_value;
    }
    out << shown(row, ours_value) << " | " << shown(row, reference_value) << " | "
        << ratio_text(ratio) << " | " << (best_ratio ? ratio_text(*best_ratio) : "-") << " | "
        << target_text(row) << " | ";
    // Counts are judged as they stand; ratios on the best repetitions, which
    // the machine's other work cannot make look better than they are.
    const bool judged_on_ratio =
        row.target == Target::kRatioAtLeast || row.target == Target::kRatioAtMost;
    // With no best ratio there is no verdict, and the median is not used in its place. This test
    // also guards the dereference in the branch below.
    if (judged_on_ratio && !best_ratio) {
      out << "- |\n";
    } else {
      // For count targets the ratio passed along is not read; `ours_value`, the median, decides.
      out << met_text(row, ours_value, judged_on_ratio ? *best_ratio : ratio) << " |\n";
    }
  }
}

}  // namespace bench
