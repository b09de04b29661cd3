#pragma once

#include <signal.h>

#include <array>
#include <thread>

namespace vendra_shell {

// What the watcher of the signals tells, on its own thread.
class SignalListener {
 public:
  virtual ~SignalListener() = default;

  // Before each wait for a signal: the milliseconds until the listener
  // wants to be asked again, or -1.
  virtual int before_wait() = 0;
  // Ctrl-C.
  virtual void interrupted() = 0;
  // Ctrl-Z: the listener makes ready and calls SignalWatcher::stop_process().
  virtual void stop_asked() = 0;
  // Continued after a stop that was not the watcher's own.
  virtual void resumed() = 0;
  // The window has a new size.
  virtual void resized() = 0;
};

// Ctrl-C, Ctrl-Z, the continue after a stop and a new window size, taken by
// a thread of their own: the signal handler may only write to a pipe, and
// the watcher does the rest. Only one is started at a time.
class SignalWatcher {
 public:
  explicit SignalWatcher(SignalListener& listener) : listener_(listener) {}
  ~SignalWatcher() { stop(); }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Whether the pipe and the thread could be made; the signals then go to
  // the listener.
  bool start();
  // The signals' actions and this thread's mask as they were before start().
  void stop();
  bool running() const { return watcher_.joinable(); }

  // Asks the listener again at once (it has a new time to be asked at).
  void poke();

  // On the watcher's thread: stops the process as the shell that started it
  // expects. Whether it was stopped (and is now continued); it is not when
  // its process group has no job-control shell to go back to.
  bool stop_process();

 private:
  // Ctrl-C, Ctrl-Z, the continue after a stop, a new window size.
  static constexpr std::array kWatched = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

  void watch();

  SignalListener& listener_;
  // The continues the watcher has dealt with; its own thread's only.
  unsigned continues_seen_ = 0;
  std::array<struct sigaction, kWatched.size()> previous_actions_{};
  sigset_t previous_mask_{};
  std::thread watcher_;
};

}  // namespace vendra_shell
