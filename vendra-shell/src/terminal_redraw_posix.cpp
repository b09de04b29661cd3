#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "line_editor_library.h"
#include "terminal_line_source_posix.h"

namespace vendra_shell {

// Ctrl-Z: the terminal as the shell that started the program left it, the
// waiting line off the screen, then the stop itself.
void TerminalLineSource::Impl::stop_asked() {
  termios edit_mode{};
  bool editing = false;
  {
    std::lock_guard lock(state_mutex_);
    editing = editing_;
    if (editing) {
      tcgetattr(STDIN_FILENO, &edit_mode);
      tcsetattr(STDIN_FILENO, TCSADRAIN, &cooked_mode_);
    }
    wait_line_.stop();
  }
  if (signals_.stop_process()) {
    resumed();
    return;
  }
  // Not stopped (its process group has no job-control shell to go back
  // to): everything as it was.
  std::lock_guard lock(state_mutex_);
  if (editing) tcsetattr(STDIN_FILENO, TCSADRAIN, &edit_mode);
  wait_line_.not_stopped();
}

void TerminalLineSource::Impl::resumed() {
  ask_redraw(Redraw::kResumed);
  std::lock_guard lock(state_mutex_);
  wait_line_.resume();
}

void TerminalLineSource::Impl::resized() { ask_redraw(Redraw::kResized); }

void TerminalLineSource::Impl::ask_redraw(Redraw redraw) {
  std::lock_guard lock(state_mutex_);
  if (!editing_) return;
  if (redraw_ != Redraw::kResumed) redraw_ = redraw;
  wake_editor();
}

void TerminalLineSource::Impl::resize_editor() {
  editing().el_resize(editor_);
  columns_ = terminal_columns();
}

// Asked by the watcher, or a new width found before a key is taken: the
// window's size is set before the keys typed after it arrive, so they are
// never taken at the old width.
void TerminalLineSource::Impl::draw_again_if_asked() {
  Redraw redraw = Redraw::kNone;
  {
    std::lock_guard lock(state_mutex_);
    std::swap(redraw, redraw_);
  }
  if (redraw == Redraw::kNone && terminal_columns() != columns_) redraw = Redraw::kResized;
  if (redraw == Redraw::kNone) return;
  if (redraw == Redraw::kResumed) {
    // The terminal's mode is set again (the line editor keeps it, once it
    // has been let go); the search line and the prompt go on a fresh row.
    editing().el_set(editor_, EL_PREP_TERM, 0);
    editing().el_set(editor_, EL_PREP_TERM, 1);
    std::fputs("\r", stdout);
    std::fputs(above_prompt_.c_str(), stdout);
  } else {
    // The terminal has laid the line out again for its new width: back to
    // the row the prompt starts on, as it is now, and clear from there.
    const LineInfoW* info = editing().el_wline(editor_);
    const int before_cursor =
        columns_of(wide_of(prompt_)) +
        columns_of(
            std::wstring(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer)));
    const int rows = before_cursor / terminal_columns();
    std::string moves = "\r";
    if (rows > 0) moves += "\x1b[" + std::to_string(rows) + "A";
    moves += "\x1b[J";
    std::fputs(moves.c_str(), stdout);
  }
  resize_editor();
  // Draws the prompt and the line from the cursor, the cursor where it was.
  editing().el_set(editor_, EL_REFRESH);
  std::fflush(stdout);
}

// Ctrl-L: the search line at the top of the cleared screen, then the prompt
// and the line, the cursor where it was, as after a stop.
unsigned char TerminalLineSource::Impl::clear_screen() {
  std::fputs("\x1b[H\x1b[2J", stdout);
  std::fputs(above_prompt_.c_str(), stdout);
  editing().el_set(editor_, EL_REFRESH);
  return CC_NORM;
}

}  // namespace vendra_shell
