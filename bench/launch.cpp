// Runs a program with no input and its output on a pipe, and reports on one
// line: the seconds until its output held a given text (until it ended when
// the text is empty), the seconds until it ended, its peak resident memory in
// kilobytes until then (when the text arrived, else until it ended), its peak
// until it ended, and its exit status; then the program's output.
//
// It is a process of its own, and a small one, because a child started by a
// large process counts that process's memory in its own peak: the kernel
// keeps the larger of the memory left at exec and the program's.
//
//   vendra_bench_launch <ready text> <program> [arguments...]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

extern char** environ;

namespace {

// The peak resident memory of a running process so far (VmHWM), or -1.
long peak_resident_kb(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return -1;
  long peak = -1;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
  }
  std::fclose(file);
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: vendra_bench_launch <ready text> <program> [arguments...]\n", stderr);
    return 2;
  }
  const std::string_view ready_text = argv[1];
  std::array<int, 2> pipe_fds{};
  if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto since_start = [&] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) return 1;

  std::string output;
  double ready_seconds = -1;
  long ready_peak_kb = -1;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(pipe_fds[0], buffer.data(), buffer.size());
    if (got <= 0) break;
    output.append(buffer.data(), static_cast<std::size_t>(got));
    if (ready_seconds < 0 && !ready_text.empty() && output.find(ready_text) != std::string::npos) {
      ready_seconds = since_start();
      ready_peak_kb = peak_resident_kb(pid);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double exit_seconds = since_start();
  if (ready_seconds < 0) ready_seconds = exit_seconds;
  if (ready_peak_kb < 0) ready_peak_kb = usage.ru_maxrss;
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.9f %.9f %ld %ld %d\n", ready_seconds, exit_seconds, ready_peak_kb, usage.ru_maxrss,
              exit_status);
  std::fwrite(output.data(), 1, output.size(), stdout);
  return 0;
}
