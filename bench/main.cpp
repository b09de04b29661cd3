// Runs every benchmark, with their progress on standard error, then prints
// the table of figures on standard output.

#include <benchmark/benchmark.h>

#include <iostream>

#include "summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SummaryReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table(std::cout);
  benchmark::Shutdown();
  return 0;
}
