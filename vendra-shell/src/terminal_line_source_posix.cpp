#include "terminal_line_source_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "line_editor_library.h"
#include "waiting_line.h"

namespace vendra_shell {
namespace {

// Key codes the line editor gets from read_char (they never arrive as keys:
// the terminal turns them into signals): Ctrl-E moves to the end of the
// line, where a dropped line's "^C" goes.
constexpr wchar_t kMoveToEnd = L'\x05';

}  // namespace

TerminalLineSource::Impl::Impl() {
  use_utf8_ctype();
  // Non-blocking, so that every wakeup waiting in it can be drained.
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (!signals_.start()) {
    close_wake_pipe();
    return;
  }
  set_up_editor();
}

TerminalLineSource::Impl::~Impl() {
  if (!ready()) return;
  editing().el_end(editor_);
  editing().history_end(history_);
  signals_.stop();
  close_wake_pipe();
}

std::optional<std::string> TerminalLineSource::Impl::read_line(std::string_view prompt) {
  prompt_.assign(prompt);
  {
    std::lock_guard lock(state_mutex_);
    router_.prompt_shown();
    // The mode the line editor leaves the terminal in, for a stop.
    tcgetattr(STDIN_FILENO, &cooked_mode_);
    editing_ = true;
  }
  // The line editor learns a new width only when told.
  if (terminal_columns() != columns_) resize_editor();
  std::optional<std::string> line;
  interrupted_ = false;
  int count = 0;
  const char* text = editing().el_gets(editor_, &count);
  if (text != nullptr && count > 0) {
    line.emplace(text, static_cast<std::size_t>(count));
    if (line->back() == '\n') line->pop_back();
  } else {
    // Ctrl-D on an empty line, or Ctrl-C: leave the terminal on a fresh
    // line, a dropped line marked as a shell marks it. A dropped line
    // reads as an empty one, so that the shell shows the search and the
    // prompt again.
    std::fputs(interrupted_ ? "^C\n" : "\n", stdout);
    if (interrupted_) line.emplace();
  }
  {
    std::lock_guard lock(state_mutex_);
    router_.line_taken();
    editing_ = false;
    redraw_ = Redraw::kNone;
    if (wake_pending_) {
      // The Ctrl-C came as the line was taken: the command it reaches is
      // the one this line starts, and no later line is dropped for it.
      drain_wakeups();
      if (line && !line->empty()) cancel_command();
    }
  }
  std::fflush(stdout);
  if (line && line->find_first_not_of(" \t") != std::string::npos) {
    HistEvent event;
    editing().history(history_, &event, H_ENTER, line->c_str());
  }
  return line;
}

void TerminalLineSource::Impl::use_completer(TabCompleter* completer) {
  completer_ = completer;
  std::lock_guard lock(state_mutex_);
  if (completer != nullptr) router_.start_up_over();
}

void TerminalLineSource::Impl::request_waits(Service service, bool below_line) {
  std::lock_guard lock(state_mutex_);
  wait_line_.begin(std::string(wait_text(service)), below_line);
  signals_.poke();
}

bool TerminalLineSource::Impl::request_over() {
  std::lock_guard lock(state_mutex_);
  return wait_line_.end();
}

int TerminalLineSource::Impl::next_char(wchar_t* out) {
  // The Ctrl-E that took the cursor to the end came first.
  if (interrupted_) return -1;
  // A byte ends one character, or two when it does not continue the one
  // begun (U+FFFD) and starts or is the next.
  while (keys_.empty()) {
    if (!in_character_) draw_again_if_asked();
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[1].revents & POLLIN) {
      std::lock_guard lock(state_mutex_);
      if (!wake_pending_) {
        // Only a redraw was asked for.
        drain_wake_pipe();
        continue;
      }
      drain_wakeups();
      interrupted_ = true;
      // The line is dropped, and the bytes of a character begun with it.
      if (drop_character()) return -1;
      *out = kMoveToEnd;
      return 1;
    }
    char byte = 0;
    const auto got = read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return drop_character() ? -1 : 0;
    key_decoder_.decode(std::string_view(&byte, 1), false, keys_);
    in_character_ = keys_.empty();
  }
  // The decoder's text is UTF-8 whole, and the line editor's characters
  // are code points (LC_CTYPE is UTF-8).
  const base::Utf8Char key = base::next_utf8_char(keys_);
  keys_.erase(0, key.length);
  *out = static_cast<wchar_t>(key.code_point);
  return 1;
}

bool TerminalLineSource::Impl::drop_character() {
  if (!in_character_) return false;
  key_decoder_.decode({}, true, keys_);
  keys_.clear();
  in_character_ = false;
  return true;
}

void TerminalLineSource::Impl::close_wake_pipe() {
  for (int& fd : wake_pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void TerminalLineSource::Impl::drain_wake_pipe() {
  char drain[16];
  while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
  }
}

void TerminalLineSource::Impl::drain_wakeups() {
  drain_wake_pipe();
  wake_pending_ = false;
}

void TerminalLineSource::Impl::wake_editor() {
  const char wake = 'w';
  [[maybe_unused]] const auto written = write(wake_pipe_[1], &wake, 1);
}

// The terminal has echoed "^C" where the cursor was; the line feed keeps
// what the command prints next off that line. With state_mutex_ held.
void TerminalLineSource::Impl::cancel_command() {
  // The echo went over the waiting line's start: the line goes, the mark stays.
  std::string out = wait_line_.cancel();
  out += '\n';
  write_out(out);
  router_.cancel();
}

int TerminalLineSource::Impl::before_wait() {
  std::lock_guard lock(state_mutex_);
  wait_line_.show_if_due();
  return wait_line_.due_in();
}

void TerminalLineSource::Impl::interrupted() {
  std::lock_guard lock(state_mutex_);
  switch (router_.route()) {
    case InterruptRouter::Route::kSearch:
      // A Tab's place search: it ends, and the line stays.
      router_.cancel();
      break;
    case InterruptRouter::Route::kLine:
      wake_editor();
      wake_pending_ = true;
      break;
    case InterruptRouter::Route::kStartUp:
    case InterruptRouter::Route::kCommand:
      cancel_command();
      break;
  }
}

bool TerminalLineSource::available() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && line_editor_library() != nullptr;
}

TerminalLineSource::TerminalLineSource() : impl_(std::make_unique<Impl>()) {}

bool TerminalLineSource::ready() const { return impl_->ready(); }
TerminalLineSource::~TerminalLineSource() = default;

std::optional<std::string> TerminalLineSource::read_line(std::string_view prompt) {
  return impl_->read_line(prompt);
}

void TerminalLineSource::use_completer(TabCompleter* completer) { impl_->use_completer(completer); }

void TerminalLineSource::above_prompt(std::string_view text) { impl_->above_prompt(text); }

void TerminalLineSource::request_waits(Service service) { impl_->request_waits(service); }

void TerminalLineSource::request_over() { impl_->request_over(); }

std::unique_ptr<LineSource> console_line_source() {
  if (TerminalLineSource::available()) {
    auto terminal = std::make_unique<TerminalLineSource>();
    if (!terminal->ready()) return nullptr;
    return terminal;
  }
  return std::make_unique<StreamLineSource>(std::cin, std::cout);
}

}  // namespace vendra_shell
