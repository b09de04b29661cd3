// The process that OpenSslSetUpFailureTest starts for each allocation of
// OpenSSL to fail: the HTTP layer starts with that allocation failing, then
// makes two requests. A program of its own, linking nothing that sets up
// OpenSSL before main, so that it can take OpenSSL's allocations over.
//
// Arguments: the allocation to fail (1: the first; 0: none), the stand-in's
// origin and the file of its CA certificate. Exit status: 0 when the requests
// worked after an allocation failed, 3 when the start failed, 4 when a
// request failed, 5 when the requests worked and nothing failed.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <openssl/crypto.h>

#include "base/http_client.h"

namespace {

// OpenSSL's allocations still to go before one fails; 0: none fails.
std::atomic<long> g_countdown{0};
std::atomic<bool> g_failed{false};

bool fails_now() {
  if (g_countdown.load() <= 0 || --g_countdown != 0) return false;
  g_failed = true;
  return true;
}

void* failing_malloc(std::size_t size, const char* /*file*/, int /*line*/) {
  return fails_now() ? nullptr : std::malloc(size);
}
void* failing_realloc(void* memory, std::size_t size, const char* /*file*/, int /*line*/) {
  return fails_now() ? nullptr : std::realloc(memory, size);
}
void failing_free(void* memory, const char* /*file*/, int /*line*/) { std::free(memory); }

}  // namespace

// Read by AddressSanitizer, when built with it: OpenSSL keeps what a one-time
// set-up that failed had allocated, and this program tests what follows such
// a failure, not OpenSSL's tidiness.
// NOLINTNEXTLINE(clang-diagnostic-reserved-identifier): the name the sanitizer looks for.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  if (CRYPTO_set_mem_functions(failing_malloc, failing_realloc, failing_free) != 1) return 2;
  std::ifstream ca_file(argv[3]);
  const std::string ca_pem{std::istreambuf_iterator<char>(ca_file), {}};
  const std::string origin = argv[2];
  g_countdown = std::atol(argv[1]);
  auto client = base::HttpClient::create({.extra_ca_pem = ca_pem});
  g_countdown = 0;
  if (!client) return 3;
  for (int i = 0; i < 2; ++i) {
    const auto answer = client->get(origin + "/ok").get();
    // Why, for the test's log.
    if (!answer) std::cerr << answer.error().message << '\n';
    if (!answer || answer->body != "ok") return 4;
  }
  return g_failed ? 0 : 5;
}
