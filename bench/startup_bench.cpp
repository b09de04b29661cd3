// Figure 7: the program's start-up to its first prompt and its peak resident
// memory at that prompt, against the curl command-line tool fetching the same
// base URL once (until it ends, as it has no prompt). What the program's exit
// adds to its peak is shown apart (exit_peak_rss_kb).
// Both run as child processes, through a small launcher, against one stand-in
// in this process.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "standin/server.h"
#include "summary.h"
#include "trust_file.h"

namespace bench {
namespace {

constexpr std::string_view kPlannerPath = "/bin/rest.exe/";
constexpr std::string_view kFirstPrompt = "Connected!\n> ";

struct ChildRun {
  double ready_seconds = 0;  // until the ready text arrived, else until exit
  double exit_seconds = 0;
  long peak_rss_kb = 0;  // until the ready text arrived, else until exit
  long exit_peak_rss_kb = 0;
  int exit_status = -1;
  std::string output;
};

// Runs `argv` through the launcher, which times it and reads its peak memory.
std::optional<ChildRun> run_child(const std::vector<std::string>& argv,
                                  std::string_view ready_text) {
  std::vector<std::string> launch = {sibling_path("vendra_bench_launch"), std::string(ready_text)};
  launch.insert(launch.end(), argv.begin(), argv.end());
  const auto report = bench::run_child(launch, 1);
  if (!report) return std::nullopt;
  const auto line_end = report->find('\n');
  if (line_end == std::string::npos) return std::nullopt;
  ChildRun run;
  if (std::sscanf(report->c_str(), "%lf %lf %ld %ld %d", &run.ready_seconds, &run.exit_seconds,
                  &run.peak_rss_kb, &run.exit_peak_rss_kb, &run.exit_status) != 5) {
    return std::nullopt;
  }
  run.output = report->substr(line_end + 1);
  return run;
}

// The stand-in planner answering its base URL, and the files both clients
// read their trust from.
struct Planner {
  Planner() {
    if (!server.start_error().empty()) return;
    server.add_route({.path = std::string(kPlannerPath)});
    base_url = server.origin() + std::string(kPlannerPath);
    curl_trust = write_trust_file(server.ca_pem());
    // The shell adds its CA to the platform's roots itself: it gets the CA only.
    shell_ca = write_temporary_file(server.ca_pem());
  }
  bool ready() const { return !base_url.empty() && !curl_trust.empty() && !shell_ca.empty(); }

  standin::Server server;
  std::string base_url;
  std::string curl_trust;
  std::string shell_ca;
};

Planner& planner() {
  static Planner instance;
  return instance;
}

void measure(benchmark::State& state, const std::vector<std::string>& argv,
             std::string_view ready_text, std::string_view expected_output) {
  if (!planner().ready()) {
    state.SkipWithError("the stand-in planner could not start");
    return;
  }
  double peak_rss_kb = 0;
  double exit_peak_rss_kb = 0;
  double exit_seconds = 0;
  for (auto _ : state) {
    const auto run = run_child(argv, ready_text);
    if (!run || run->exit_status != 0 || run->output != expected_output) {
      state.SkipWithError(("cannot run " + argv[0] + " as expected").c_str());
      break;
    }
    state.SetIterationTime(run->ready_seconds);
    peak_rss_kb += static_cast<double>(run->peak_rss_kb);
    exit_peak_rss_kb += static_cast<double>(run->exit_peak_rss_kb);
    exit_seconds += run->exit_seconds;
  }
  state.counters[kPeakRssKb] = benchmark::Counter(peak_rss_kb, benchmark::Counter::kAvgIterations);
  // What ending the process adds: the destructors of every loaded library
  // touch pages of their own.
  state.counters["exit_peak_rss_kb"] =
      benchmark::Counter(exit_peak_rss_kb, benchmark::Counter::kAvgIterations);
  state.counters["exit_ms"] =
      benchmark::Counter(exit_seconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters[kItems] = 1;
}

void startup_ours(benchmark::State& state) {
  measure(state, {sibling_path("vendra_bench_startup"), planner().base_url, planner().shell_ca},
          kFirstPrompt, kFirstPrompt);
}

void startup_curl(benchmark::State& state) {
  measure(state,
          {"curl", "-q", "--silent", "--show-error", "--noproxy", "*", "--cacert",
           planner().curl_trust, "--output", "/dev/null", planner().base_url},
          {}, {});
}

BENCHMARK(startup_ours)
    ->Name("startup/ours")
    ->ComputeStatistics(kBest, smallest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(startup_curl)
    ->Name("startup/curl")
    ->ComputeStatistics(kBest, smallest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
