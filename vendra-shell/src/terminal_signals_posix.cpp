#include "terminal_signals_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace vendra_shell {
namespace {

// The signal handler may only write to a pipe; a thread of ours does the rest.
int g_signal_pipe[2] = {-1, -1};
// How often the process has been continued. The watcher's own stop wakes
// with a continue whose byte is still in the pipe; this tells it apart.
std::atomic<unsigned> g_continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

extern "C" void on_signal(int signal) {
  const int saved = errno;
  char byte = 'i';
  if (signal == SIGTSTP) byte = 'z';
  if (signal == SIGWINCH) byte = 'w';
  if (signal == SIGCONT) {
    g_continues.fetch_add(1);
    byte = 'c';
  }
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

void close_signal_pipe() {
  for (int& fd : g_signal_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

bool SignalWatcher::start() {
  if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) return false;
  // The signals reach only the watcher: this thread, and every thread it
  // starts from now on (the transfer engine's among them), has them
  // blocked, so a write to the terminal held up by Ctrl-S never fails with
  // EINTR and leaves the output stream failed.
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signal : kWatched) sigaddset(&watched, signal);
  pthread_sigmask(SIG_BLOCK, &watched, &previous_mask_);
  try {
    watcher_ = std::thread([this, watched] {
      pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
      watch();
    });
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    close_signal_pipe();
    return false;
  }

  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Threads started before this one may still take a signal; their calls
  // go on as if it had not come.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    sigaction(kWatched[i], nullptr, &previous_actions_[i]);
    // A shell without job control has Ctrl-Z ignored; so it stays.
    if (kWatched[i] == SIGTSTP && previous_actions_[i].sa_handler == SIG_IGN) continue;
    sigaction(kWatched[i], &action, nullptr);
  }
  return true;
}

void SignalWatcher::stop() {
  if (!running()) return;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    sigaction(kWatched[i], &previous_actions_[i], nullptr);
  }
  const char quit = 'q';
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &quit, 1);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  close_signal_pipe();
}

void SignalWatcher::poke() {
  const char byte = 'r';
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &byte, 1);
}

// The signal comes again with its default action, which stops every
// thread; only the watcher takes it, so the stop is over by the time kill()
// returns.
bool SignalWatcher::stop_process() {
  const unsigned before = g_continues.load();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  kill(getpid(), SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  if (g_continues.load() == before) return false;
  continues_seen_ = g_continues.load();
  return true;
}

void SignalWatcher::watch() {
  continues_seen_ = g_continues.load();
  while (true) {
    const int timeout = listener_.before_wait();
    pollfd signals{g_signal_pipe[0], POLLIN, 0};
    if (poll(&signals, 1, timeout) <= 0) continue;
    char byte = 0;
    const auto got = read(g_signal_pipe[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1 || byte == 'q') return;
    switch (byte) {
      case 'i':
        listener_.interrupted();
        break;
      case 'z':
        listener_.stop_asked();
        break;
      case 'c':
        // A continue the watcher's own stop has already dealt with is passed over.
        if (g_continues.load() != continues_seen_) {
          continues_seen_ = g_continues.load();
          listener_.resumed();
        }
        break;
      case 'w':
        listener_.resized();
        break;
      default:
        break;
    }
  }
}

}  // namespace vendra_shell
