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

namespace {

long status_kb(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return -1;
  long value = -1;
  std::array<char, 256> line{};
  const std::string pattern = std::string(field) + ": %ld kB";
  while (std::fgets(line.data(), line.size(), file) != nullptr) {
    if (std::sscanf(line.data(), pattern.c_str(), &value) == 1) break;
  }
  std::fclose(file);
  return value;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string read_file(const char* path) {
  std::string text;
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::array<char, 4096> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
      text.append(buffer.data(), got);
    }
    std::fclose(file);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vendra_bench_fetch <URL> <CA PEM file> <short URL>\n", stderr);
    return 2;
  }
  auto client = base::HttpClient::create({.extra_ca_pem = read_file(argv[2])});
  if (!client) return 1;
  // The engine started and the connection made, so that the request counts alone.
  if (!client->get(argv[3]).get()) return 1;
  if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", file);
    std::fclose(file);
  }
  const long rss_before_kb = status_kb("VmRSS");
  const double start = cpu_seconds();
  const auto answer = client->get(argv[1]).get();
  const double cpu = cpu_seconds() - start;
  const long peak_kb = status_kb("VmHWM");
  if (!answer) return 1;
  std::fprintf(stderr, "%.6f %ld %ld %zu\n", cpu, rss_before_kb, peak_kb, answer->body.size());
  return 0;
}
