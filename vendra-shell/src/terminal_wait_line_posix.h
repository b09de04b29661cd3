#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vendra_shell {

// The line a waiting request shows at a terminal: due a while after the
// request began, shown where its answer will print (or below the line being
// edited, for a Tab's place search), taken away for a stop (shown again
// after it), or gone for good (a Ctrl-C's). Not safe by itself: the terminal
// line source calls it under its lock.
class TerminalWaitLine {
 public:
  // A request to wait for: its line is due kWaitShownAfter from now.
  void begin(std::string text, bool below_line);
  // The request is over: the line, if shown, is erased; whether it was.
  // Leaves the cursor at the start of the row the line took, or, below a
  // line being edited, of that line's row.
  bool end();

  // Milliseconds until the line is due, or -1.
  int due_in() const;
  void show_if_due();

  // Ctrl-C, the "^C" echoed where the cursor was: what takes a shown line
  // away (its start is under the echo), the mark kept; the line is gone.
  std::string cancel();
  // Ctrl-Z: the line off the screen, to be shown again after the stop
  // (below a line being edited, gone).
  void stop();
  // Continued after the stop: the line is due at once.
  void resume();
  // The stop did not happen: the line is due as it was.
  void not_stopped();

 private:
  struct Wait {
    enum class State { kDue, kShown, kStopped, kGone };
    std::string text;
    std::chrono::steady_clock::time_point due;
    // A Tab's place search: the line goes below the line being edited.
    bool below_line = false;
    State state = State::kDue;
  };

  bool shown() const { return wait_ && wait_->state == Wait::State::kShown; }
  bool stopped() const { return wait_ && wait_->state == Wait::State::kStopped; }

  std::optional<Wait> wait_;
};

}  // namespace vendra_shell
