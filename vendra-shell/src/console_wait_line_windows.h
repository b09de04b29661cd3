#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "console_input_windows.h"

namespace vendra_shell {

// The line a console shows where a request's answer will print while the
// request waits: shown once it has waited `shown_after`, erased when the
// wait is over, the cursor then at the start of its row as if it had never
// been there. Nothing else writes to `out` between begin() and end().
class ConsoleWaitLine {
 public:
  // Both must outlive the line.
  ConsoleWaitLine(ConsoleInput& console, std::ostream& out,
                  std::chrono::steady_clock::duration shown_after)
      : console_(console), out_(out), shown_after_(shown_after) {}
  ~ConsoleWaitLine();
  ConsoleWaitLine(const ConsoleWaitLine&) = delete;
  ConsoleWaitLine& operator=(const ConsoleWaitLine&) = delete;

  void begin(std::string text);
  void end();

 private:
  struct Wait {
    std::string text;
    std::chrono::steady_clock::time_point due;
    bool shown = false;
  };

  void watch();

  ConsoleInput& console_;
  std::ostream& out_;
  const std::chrono::steady_clock::duration shown_after_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Wait> wait_;  // guarded by mutex_
  bool quit_ = false;         // guarded by mutex_
  // Started by the first wait, so that a run that never waits starts none.
  std::thread watcher_;
};

}  // namespace vendra_shell
