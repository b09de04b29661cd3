// Fetches one URL with the HTTP layer and reports on standard error, on one
// line: the process's CPU time for the request (both its threads), its
// resident memory before the request and its peak until the body was whole
// (in kilobytes), and the body's size.
//
//   vendra_bench_fetch <URL> <CA PEM file> <URL of a short answer, fetched first>

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/http_client.h"
#include "process_status.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vendra_bench_fetch <URL> <CA PEM file> <short URL>\n", stderr);
    return 2;
  }
  auto client = base::HttpClient::create({.extra_ca_pem = bench::read_file(argv[2])});
  if (!client) return 1;
  // The engine started and the connection made, so that the request counts alone.
  if (!client->get(argv[3]).get()) return 1;
  bench::reset_peak_resident();
  const long rss_before_kb = bench::status_kb("VmRSS");
  const double start = cpu_seconds();
  const auto answer = client->get(argv[1]).get();
  const double cpu = cpu_seconds() - start;
  const long peak_kb = bench::status_kb("VmHWM");
  if (!answer) return 1;
  std::fprintf(stderr, "%.6f %ld %ld %zu\n", cpu, rss_before_kb, peak_kb, answer->body.size());
  return 0;
}
