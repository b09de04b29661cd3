#include "console_wait_line_windows.h"

#include <algorithm>
#include <system_error>

#include "utf16_windows.h"

namespace vendra_shell {

ConsoleWaitLine::~ConsoleWaitLine() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  if (watcher_.joinable()) watcher_.join();
}

void ConsoleWaitLine::begin(std::string text) {
  {
    const std::lock_guard lock(mutex_);
    wait_ = Wait{.text = std::move(text), .due = std::chrono::steady_clock::now() + shown_after_};
    if (!watcher_.joinable()) {
      try {
        watcher_ = std::thread([this] { watch(); });
      } catch (const std::system_error&) {
        // No thread, no waiting line; the request waits all the same.
        wait_.reset();
      }
    }
  }
  changed_.notify_one();
}

void ConsoleWaitLine::end() {
  const std::lock_guard lock(mutex_);
  if (wait_ && wait_->shown) {
    // The line was written with the cursor left at its start.
    if (const auto cursor = console_.cursor()) console_.blank(0, cursor->y, cursor->columns);
  }
  wait_.reset();
}

void ConsoleWaitLine::watch() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!wait_ || wait_->shown) {
      changed_.wait(lock);
      continue;
    }
    if (changed_.wait_until(lock, wait_->due) == std::cv_status::no_timeout) continue;
    if (!wait_ || wait_->shown || std::chrono::steady_clock::now() < wait_->due) continue;
    // One row, short of the last column, so that the console never wraps it.
    const auto cursor = console_.cursor();
    const std::size_t room =
        cursor ? static_cast<std::size_t>(std::max(cursor->columns - 1, 0)) : 79;
    std::wstring text = to_utf16(wait_->text);
    if (text.size() > room) text.resize(room);
    out_ << to_utf8(text) << '\r' << std::flush;
    wait_->shown = true;
  }
}

}  // namespace vendra_shell
