/*
 * Keeps at most one waiting request in wait_ and writes the escape sequences that draw and erase
 * its line. begin() sets the due time, show_if_due() draws the line once due_in() reaches 0, and
 * end() erases it if it is still on the screen. In between, Ctrl-C or a stop may take the line
 * off, and a stopped line goes back to being due.
 */
#include "terminal_wait_line_posix.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "terminal_text_posix.h"
#include "waiting_line.h"

namespace vendra_shell {
namespace {

// The line cut to fit one row of the terminal.
std::string fitted(std::string_view text) {
  const std::wstring wide = wide_of(text);
  // The width is at least 1, so this cannot go below 0; 80 columns leave room for 79 characters
  // and the cursor.
  const std::size_t room = static_cast<std::size_t>(terminal_columns() - 1);
  return utf8_of(wide.data(), wide.data() + std::min(wide.size(), room));
}

}  // namespace

void TerminalWaitLine::begin(std::string text, bool below_line) {
  wait_ = Wait{.text = std::move(text),
               .due = std::chrono::steady_clock::now() + kWaitShownAfter,
               .below_line = below_line};
}

bool TerminalWaitLine::end() {
  const bool was_shown = shown();
  if (was_shown) write_out(wait_->below_line ? "\r\x1b[K\x1b[A" : "\r\x1b[K");
  wait_.reset();
  return was_shown;
}

int TerminalWaitLine::due_in() const {
  if (!wait_ || wait_->state != Wait::State::kDue) return -1;
  // Rounded up, so 0.4 ms left gives 1: a result of 0 has to mean that the line is due now.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(wait_->due - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void TerminalWaitLine::show_if_due() {
  if (due_in() != 0) return;
  // The cursor stays at the line's start, so that what is echoed there
  // (Ctrl-C's "^C") can be told from it.
  write_out((wait_->below_line ? "\r\n" : "") + fitted(wait_->text) + "\r");
  wait_->state = Wait::State::kShown;
}

std::string TerminalWaitLine::cancel() {
  // A line below the edited one stays shown here, and end() erases it and moves the cursor back
  // up.
  if (!shown() || wait_->below_line) return {};
  wait_->state = Wait::State::kGone;
  return "\r\x1b[K" + echoed("^C");
}

void TerminalWaitLine::stop() {
  if (!shown()) return;
  // The echoed mark belongs to the second choice only, as + binds tighter than ?:.
  write_out(wait_->below_line ? "\r\x1b[K\x1b[A" : "\r\x1b[K" + echoed("^Z"));
  wait_->state = wait_->below_line ? Wait::State::kGone : Wait::State::kStopped;
}

void TerminalWaitLine::resume() {
  if (!stopped()) return;
  wait_->state = Wait::State::kDue;
  wait_->due = std::chrono::steady_clock::now();
}

void TerminalWaitLine::not_stopped() {
  // The due time kept from before has already passed, so the next show_if_due() draws the line
  // again.
  if (stopped()) wait_->state = Wait::State::kDue;
}

}  // namespace vendra_shell
