/*
 * Finds programs beside the running executable, and runs a child with one output stream captured
 * through a pipe, blocking until that stream ends and the child exits.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>

extern char** environ;

namespace bench {

std::string sibling_path(std::string_view name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // A bare name still suits run_child, whose posix_spawnp looks it up in PATH.
  if (error) return std::string(name);
  return (self.parent_path() / name).string();
}

std::optional<std::string> run_child(const std::vector<std::string>& argv, int read_fd) {
  std::array<int, 2> pipe_fds{};
  if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, read_fd == 1 ? 2 : 1, "/dev/null", O_WRONLY, 0);
  // The duplicate does not inherit O_CLOEXEC, so read_fd survives the exec while both original
  // pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], read_fd);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, the read loop would never see end of file.
  close(pipe_fds[1]);
  std::string output;
  std::array<char, 4096> buffer{};
  if (spawned == 0) {
    for (ssize_t got; (got = read(pipe_fds[0], buffer.data(), buffer.size())) > 0;) {
      output.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  close(pipe_fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waiting before draining could deadlock: a child that fills the pipe blocks until it is read.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace bench
