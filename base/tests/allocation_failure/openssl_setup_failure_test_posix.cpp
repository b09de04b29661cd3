// OpenSSL failing an allocation while the HTTP layer starts: the start fails,
// or every request works afterwards; the process never ends on a signal.
// Each failure needs a process of its own, as OpenSSL sets itself up once per
// process (base_openssl_start_child).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standin/server.h"

extern char** environ;

namespace base {
namespace {

// Every kStride-th allocation fails (sparser in a sanitizer build, whose
// processes are slower; base/CMakeLists.txt chooses).
constexpr long kStride = VENDRA_OPENSSL_SWEEP_STRIDE;

// The child's exit statuses.
constexpr int kWorkedAfterFailure = 0;
constexpr int kStartFailed = 3;
constexpr int kNothingFailed = 5;

// The child's exit status, or -1 when it did not exit by itself.
int run_child(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(OpenSslSetUpFailureTest, EachFailureFailsTheStartOrNothing) {
  standin::Server server;
  server.add_route({.path = "/ok", .body = "ok"});
  const auto ca_path = std::filesystem::temp_directory_path() /
                       ("openssl-start-ca-" + std::to_string(getpid()) + ".pem");
  std::ofstream(ca_path) << server.ca_pem();

  // The n-th allocation of OpenSSL fails, for every kStride-th n until two
  // runs in a row are past the start's last. The start makes some 12,000,
  // each a process of its own: all of them take minutes, over this test's
  // time limit, so the sweep samples them (the full one passes too:
  // kStride = 1).
  int start_failures = 0;
  long n = 1;
  for (int clean_in_a_row = 0; clean_in_a_row < 2 && n < 100'000; n += kStride) {
    const int status = run_child(
        {VENDRA_OPENSSL_START_CHILD, std::to_string(n), server.origin(), ca_path.string()});
    ASSERT_TRUE(status == kWorkedAfterFailure || status == kStartFailed || status == kNothingFailed)
        << "n = " << n << ": status " << status;
    if (status == kStartFailed) ++start_failures;
    clean_in_a_row = status == kNothingFailed ? clean_in_a_row + 1 : 0;
  }
  std::filesystem::remove(ca_path);
  EXPECT_GT(start_failures, 0);
  std::cout << "swept to " << n - kStride << ", " << start_failures << " failed to start\n";
}

}  // namespace
}  // namespace base
