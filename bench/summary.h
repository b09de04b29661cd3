#pragma once

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Counters the benchmarks set, read back by the table.
inline constexpr char kBytes[] = "bytes";  // input bytes per iteration
inline constexpr char kItems[] = "items";  // items per iteration
inline constexpr char kPlannerConnections[] = "planner_connections";
inline constexpr char kDetailConnections[] = "detail_connections";
inline constexpr char kPeakRssKb[] = "peak_rss_kb";
inline constexpr char kAnswerKb[] = "answer_kb";    // the size of the answer measured
inline constexpr char kDetailsMs[] = "details_ms";  // per `details` command
inline constexpr char kNextMs[] = "next_ms";        // per `next` command
inline constexpr char kThreads[] = "threads";       // the program's, during a command

// An aggregate besides the mean, median and spread: the smallest of the
// repetitions, the one the machine disturbed least.
inline constexpr char kBest[] = "best";
double smallest(const std::vector<double>& values);

// Passes every run on to the console reporter and keeps, per benchmark, the
// median and the best of its repetitions (or its one run), for the table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override;

  // The table of figures: ours, reference, ratio, target and whether it is met.
  void print_table(std::ostream& out) const;

 private:
  std::map<std::string, Run> medians_;
  std::map<std::string, Run> bests_;
};

}  // namespace bench
