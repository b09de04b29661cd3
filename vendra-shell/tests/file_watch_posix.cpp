/*
 * Puts the content in a fresh temporary file and has inotify queue an event whenever that file is
 * opened or read. The constructor writes and closes the file before adding the watch, so its own
 * access doesn't count.
 */
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "file_watch.h"

namespace vendra_shell_test {

struct WatchedFile::State {
  std::string path;
  int inotify = -1;
  int watch = -1;
};

bool WatchedFile::supported() { return true; }

WatchedFile::WatchedFile(std::string_view content) : state_(std::make_unique<State>()) {
  char name[] = "/tmp/vendra-shell-watched-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  state_->path = name;
  [[maybe_unused]] const auto written = write(fd, content.data(), content.size());
  close(fd);
  state_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state_->inotify >= 0) {
    state_->watch = inotify_add_watch(state_->inotify, state_->path.c_str(), IN_OPEN | IN_ACCESS);
  }
}

WatchedFile::~WatchedFile() {
  if (state_->inotify >= 0) close(state_->inotify);
  if (!state_->path.empty()) std::remove(state_->path.c_str());
}

// False if any constructor step failed, since the watch starts at -1.
bool WatchedFile::watching() const { return state_->watch >= 0; }

std::string WatchedFile::url() const { return "file://" + state_->path; }

// The descriptor is non-blocking, so read returns -1 at once when no event is queued.
bool WatchedFile::touched() const {
  char events[4096];
  return read(state_->inotify, events, sizeof events) > 0;
}

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux already gives ru_maxrss in KiB.
  return usage.ru_maxrss;
}

}  // namespace vendra_shell_test
