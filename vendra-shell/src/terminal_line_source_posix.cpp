#include "vendra-shell/terminal_line_source.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "base/cancel_scope.h"
#include "base/utf8.h"
#include "interrupt_router.h"
#include "line_editor_library.h"
#include "vendra-shell/tab_completer.h"
#include "waiting_line.h"

namespace vendra_shell {
namespace {

// The signal handler may only write to a pipe; a thread of ours does the rest.
int g_signal_pipe[2] = {-1, -1};
// How often the process has been continued. The watcher's own stop wakes
// with a continue whose byte is still in the pipe; this tells it apart.
std::atomic<unsigned> g_continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// Ctrl-C, Ctrl-Z, the continue after a stop, a new window size.
constexpr std::array kWatchedSignals = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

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

// The watcher is woken this way when it has a new time to wait for.
void poke_watcher() {
  const char byte = 'r';
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &byte, 1);
}

void write_out(std::string_view text) {
  while (!text.empty()) {
    const auto written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What the terminal echoed for a control key (Ctrl-C, Ctrl-Z) while it was
// not in the line editor's mode.
std::string echoed(std::string_view mark) {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return {};
  const bool shows = (mode.c_lflag & ECHO) != 0 && (mode.c_lflag & ECHOCTL) != 0;
  return shows ? std::string(mark) : std::string();
}

int terminal_columns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

// Key codes the line editor gets from read_char (they never arrive as keys:
// the terminal turns them into signals): Ctrl-E moves to the end of the
// line, where a dropped line's "^C" goes.
constexpr wchar_t kMoveToEnd = L'\x05';

// libedit drops every non-ASCII byte unless the character type locale is
// UTF-8; only LC_CTYPE is touched, so nothing the shell prints changes.
void use_utf8_ctype() {
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// The line editor's wide text and the shell's UTF-8, both ways; LC_CTYPE is
// UTF-8 (above).
std::string utf8_of(const wchar_t* begin, const wchar_t* end) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const wchar_t* at = begin; at < end; ++at) {
    const std::size_t used = std::wcrtomb(bytes, *at, &state);
    if (used != static_cast<std::size_t>(-1)) out.append(bytes, used);
  }
  return out;
}

std::wstring wide_of(std::string_view text) {
  std::wstring out;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, text.data(), text.size(), &state);
    if (used == 0 || used > text.size()) break;  // the shell's text is valid UTF-8
    out.push_back(wide);
    text.remove_prefix(used);
  }
  return out;
}

// Only reached once available() has found the library.
const LineEditorLibrary& editing() { return *line_editor_library(); }

// The line a waiting request shows, cut to fit one row of the terminal.
std::string fitted(std::string_view text) {
  const std::wstring wide = wide_of(text);
  const std::size_t room = static_cast<std::size_t>(terminal_columns() - 1);
  return utf8_of(wide.data(), wide.data() + std::min(wide.size(), room));
}

// How many columns the text takes on the terminal.
int columns_of(const std::wstring& text) {
  int columns = 0;
  for (const wchar_t c : text) columns += std::max(0, wcwidth(c));
  return columns;
}

// Reads one character as UTF-8 straight from the terminal, so that an
// interrupt can end the wait for it.
int read_char(EditLine* editor, wchar_t* out);
unsigned char complete_at_cursor(EditLine* editor, int key);
unsigned char clear_keeping_search(EditLine* editor, int key);
char* prompt_text(EditLine* editor);

}  // namespace

class TerminalLineSource::Impl {
 public:
  Impl() {
    use_utf8_ctype();
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    // Non-blocking, so that every wakeup waiting in it can be drained.
    if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
      close_pipes();
      return;
    }
    // The signals reach only the watcher: this thread, and every thread it
    // starts from now on (the transfer engine's among them), has them
    // blocked, so a write to the terminal held up by Ctrl-S never fails with
    // EINTR and leaves the output stream failed.
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : kWatchedSignals) sigaddset(&watched, signal);
    pthread_sigmask(SIG_BLOCK, &watched, &previous_mask_);
    try {
      watcher_ = std::thread([this, watched] {
        pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
        watch_signals();
      });
    } catch (const std::system_error&) {
      pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
      close_pipes();
      return;
    }

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Threads started before this one may still take a signal; their calls
    // go on as if it had not come.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], nullptr, &previous_actions_[i]);
      // A shell without job control has Ctrl-Z ignored; so it stays.
      if (kWatchedSignals[i] == SIGTSTP && previous_actions_[i].sa_handler == SIG_IGN) continue;
      sigaction(kWatchedSignals[i], &action, nullptr);
    }

    history_ = editing().history_init();
    HistEvent event;
    editing().history(history_, &event, H_SETSIZE, 500);
    // No el_source(): the line editor reads no settings file.
    editor_ = editing().el_init("vendra-shell", stdin, stdout, stderr);
    editing().el_set(editor_, EL_CLIENTDATA, this);
    editing().el_set(editor_, EL_EDITOR, "emacs");
    editing().el_set(editor_, EL_PROMPT, prompt_text);
    editing().el_set(editor_, EL_HIST, editing().history, history_);
    editing().el_wset(editor_, EL_GETCFN, read_char);
    // The wide form: the narrow one copies the two names and never frees them.
    editing().el_wset(editor_, EL_ADDFN, L"vendra-complete",
                      L"complete a command word or place name", complete_at_cursor);
    editing().el_set(editor_, EL_BIND, "^I", "vendra-complete", nullptr);
    editing().el_wset(editor_, EL_ADDFN, L"vendra-clear-screen",
                      L"clear the screen, the search line kept above the prompt",
                      clear_keeping_search);
    editing().el_set(editor_, EL_BIND, "^L", "vendra-clear-screen", nullptr);
  }

  ~Impl() {
    if (!ready()) return;
    editing().el_end(editor_);
    editing().history_end(history_);
    for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
      sigaction(kWatchedSignals[i], &previous_actions_[i], nullptr);
    }
    const char quit = 'q';
    [[maybe_unused]] const auto written = write(g_signal_pipe[1], &quit, 1);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    close_pipes();
  }

  // Whether the pipes and the thread that take the signals could be made.
  bool ready() const { return watcher_.joinable(); }

  std::optional<std::string> read_line(std::string_view prompt) {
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

  const std::string& prompt() const { return prompt_; }

  void use_completer(TabCompleter* completer) {
    completer_ = completer;
    std::lock_guard lock(state_mutex_);
    if (completer != nullptr) router_.start_up_over();
  }

  void above_prompt(std::string_view text) { above_prompt_.assign(text); }

  void request_waits(Service service, bool below_line = false) {
    std::lock_guard lock(state_mutex_);
    wait_ = Wait{.text = std::string(wait_text(service)),
                 .due = std::chrono::steady_clock::now() + kWaitShownAfter,
                 .below_line = below_line};
    poke_watcher();
  }

  // Whether the waiting line was on screen.
  bool request_over() {
    std::lock_guard lock(state_mutex_);
    const bool shown = erase_wait();
    wait_.reset();
    return shown;
  }

  unsigned char complete(EditLine* editor) {
    if (completer_ == nullptr) return CC_REFRESH_BEEP;
    const LineInfoW* info = editing().el_wline(editor);
    const std::string before = utf8_of(info->buffer, info->cursor);
    const EditedLine line{.text = before + utf8_of(info->cursor, info->lastchar),
                          .cursor = before.size()};
    // What the line editor drew is on screen before a waiting line goes below it.
    std::fflush(stdout);
    bool wait_shown = false;
    const TabResult result = completer_->press_tab(line, [&](bool searching) {
      if (searching) {
        request_waits(Service::kPlanner, true);
      } else {
        wait_shown = request_over();
      }
      std::lock_guard lock(state_mutex_);
      if (searching) {
        router_.search_begins();
      } else {
        router_.search_ends();
      }
      // A Ctrl-C that came with the Tab, before the search began, is for
      // the search: the line is not dropped for it.
      if (searching && wake_pending_) {
        drain_wakeups();
        router_.cancel();
      }
    });
    if (!result.listing.empty()) {
      std::fputs("\n", stdout);
      std::fputs(result.listing.c_str(), stdout);
      return CC_REDISPLAY;
    }
    if (result.line) {
      // The whole line is put back, the cursor where the result has it.
      const auto after_cursor = static_cast<int>(info->lastchar - info->cursor);
      const auto length = static_cast<int>(info->lastchar - info->buffer);
      editing().el_cursor(editor, after_cursor);
      editing().el_wdeletestr(editor, length);
      editing().el_winsertstr(editor, wide_of(result.line->text).c_str());
      const std::wstring tail =
          wide_of(std::string_view(result.line->text).substr(result.line->cursor));
      editing().el_cursor(editor, -static_cast<int>(tail.size()));
    }
    if (wait_shown) {
      // The cursor is back at the start of its row; the line is drawn anew.
      if (result.beep) std::fputs("\a", stdout);
      return CC_REDISPLAY;
    }
    return result.beep ? CC_REFRESH_BEEP : CC_REFRESH;
  }

  // Ctrl-L: the search line at the top of the cleared screen, then the prompt
  // and the line, the cursor where it was, as after a stop.
  unsigned char clear_screen() {
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fputs(above_prompt_.c_str(), stdout);
    editing().el_set(editor_, EL_REFRESH);
    return CC_NORM;
  }

  // 1 for a character, 0 at the end of input, -1 when interrupted.
  int next_char(wchar_t* out) {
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

 private:
  // Ends a character begun, its bytes dropped; whether there was one.
  bool drop_character() {
    if (!in_character_) return false;
    key_decoder_.decode({}, true, keys_);
    keys_.clear();
    in_character_ = false;
    return true;
  }

  // What the line being edited needs drawn again, asked for by the watcher.
  enum class Redraw { kNone, kResized, kResumed };

  // A request that waits, and its line: due at a time, shown, taken away
  // for a stop (shown again after it), or gone for good (a Ctrl-C's).
  struct Wait {
    enum class State { kDue, kShown, kStopped, kGone };
    std::string text;
    std::chrono::steady_clock::time_point due;
    // A Tab's place search: the line goes below the line being edited.
    bool below_line = false;
    State state = State::kDue;
  };

  void close_pipes() {
    for (int* fds : {g_signal_pipe, wake_pipe_}) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) close(fds[i]);
        fds[i] = -1;
      }
    }
  }

  // With state_mutex_ held.
  void drain_wake_pipe() {
    char drain[16];
    while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
    }
  }

  // With state_mutex_ held.
  void drain_wakeups() {
    drain_wake_pipe();
    wake_pending_ = false;
  }

  // With state_mutex_ held.
  void wake_editor() {
    const char wake = 'w';
    [[maybe_unused]] const auto written = write(wake_pipe_[1], &wake, 1);
  }

  // The terminal has echoed "^C" where the cursor was; the line feed keeps
  // what the command prints next off that line. With state_mutex_ held.
  void cancel_command() {
    std::string out;
    if (wait_ && wait_->state == Wait::State::kShown && !wait_->below_line) {
      // The echo went over the waiting line's start: the line goes, the mark stays.
      out = "\r\x1b[K" + echoed("^C");
      wait_->state = Wait::State::kGone;
    }
    out += '\n';
    write_out(out);
    router_.cancel();
  }

  // With state_mutex_ held. Leaves the cursor at the start of the row the
  // line took, or, below a line being edited, of that line's row.
  bool erase_wait() {
    if (!wait_ || wait_->state != Wait::State::kShown) return false;
    write_out(wait_->below_line ? "\r\x1b[K\x1b[A" : "\r\x1b[K");
    return true;
  }

  // Milliseconds until the waiting line is due, or -1. With state_mutex_ held.
  int wait_timeout() const {
    if (!wait_ || wait_->state != Wait::State::kDue) return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(wait_->due - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  }

  // With state_mutex_ held.
  void show_wait_if_due() {
    if (wait_timeout() != 0) return;
    // The cursor stays at the line's start, so that what is echoed there
    // (Ctrl-C's "^C") can be told from it.
    write_out((wait_->below_line ? "\r\n" : "") + fitted(wait_->text) + "\r");
    wait_->state = Wait::State::kShown;
  }

  void watch_signals() {
    unsigned continues_seen = g_continues.load();
    while (true) {
      int timeout = -1;
      {
        std::lock_guard lock(state_mutex_);
        show_wait_if_due();
        timeout = wait_timeout();
      }
      pollfd signals{g_signal_pipe[0], POLLIN, 0};
      if (poll(&signals, 1, timeout) <= 0) continue;
      char byte = 0;
      const auto got = read(g_signal_pipe[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || byte == 'q') return;
      switch (byte) {
        case 'i':
          interrupt();
          break;
        case 'z':
          suspend(continues_seen);
          break;
        case 'c':
          // A continue the watcher's own stop has already dealt with is passed over.
          if (g_continues.load() != continues_seen) {
            continues_seen = g_continues.load();
            resumed();
          }
          break;
        case 'w':
          ask_redraw(Redraw::kResized);
          break;
        default:
          break;
      }
    }
  }

  void interrupt() {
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

  // Ctrl-Z: the terminal as the shell that started the program left it, the
  // waiting line off the screen, then the stop itself. The signal comes
  // again with its default action, which stops every thread; only the
  // watcher takes it, so the stop is over by the time kill() returns.
  void suspend(unsigned& continues_seen) {
    termios edit_mode{};
    bool editing = false;
    {
      std::lock_guard lock(state_mutex_);
      editing = editing_;
      if (editing) {
        tcgetattr(STDIN_FILENO, &edit_mode);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &cooked_mode_);
      }
      if (wait_ && wait_->state == Wait::State::kShown) {
        write_out(wait_->below_line ? "\r\x1b[K\x1b[A" : "\r\x1b[K" + echoed("^Z"));
        wait_->state = wait_->below_line ? Wait::State::kGone : Wait::State::kStopped;
      }
    }
    const unsigned before = g_continues.load();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    kill(getpid(), SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    if (g_continues.load() != before) {
      continues_seen = g_continues.load();
      resumed();
      return;
    }
    // Not stopped (its process group has no job-control shell to go back
    // to): everything as it was.
    std::lock_guard lock(state_mutex_);
    if (editing) tcsetattr(STDIN_FILENO, TCSADRAIN, &edit_mode);
    if (wait_ && wait_->state == Wait::State::kStopped) wait_->state = Wait::State::kDue;
  }

  void resumed() {
    ask_redraw(Redraw::kResumed);
    std::lock_guard lock(state_mutex_);
    if (wait_ && wait_->state == Wait::State::kStopped) {
      wait_->state = Wait::State::kDue;
      wait_->due = std::chrono::steady_clock::now();
    }
  }

  // The line being edited is drawn again by the editing thread, the one that
  // owns the line editor.
  void ask_redraw(Redraw redraw) {
    std::lock_guard lock(state_mutex_);
    if (!editing_) return;
    if (redraw_ != Redraw::kResumed) redraw_ = redraw;
    wake_editor();
  }

  void resize_editor() {
    editing().el_resize(editor_);
    columns_ = terminal_columns();
  }

  // Asked by the watcher, or a new width found before a key is taken: the
  // window's size is set before the keys typed after it arrive, so they are
  // never taken at the old width.
  void draw_again_if_asked() {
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

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  std::string above_prompt_;
  // The width the line editor lays the line out for.
  int columns_ = terminal_columns();
  int wake_pipe_[2] = {-1, -1};
  // Whether a Ctrl-C drops the line being typed, cancels a Tab's place
  // search or cancels the command; what the watcher asks of the editing
  // thread; the waiting line.
  std::mutex state_mutex_;
  InterruptRouter router_;         // guarded by state_mutex_
  bool wake_pending_ = false;      // guarded by state_mutex_
  bool editing_ = false;           // guarded by state_mutex_
  termios cooked_mode_{};          // guarded by state_mutex_
  Redraw redraw_ = Redraw::kNone;  // guarded by state_mutex_
  std::optional<Wait> wait_;       // guarded by state_mutex_
  TabCompleter* completer_ = nullptr;
  bool interrupted_ = false;
  // The terminal's bytes as characters: those decoded and not yet given to
  // the line editor, and whether the bytes read end inside one.
  base::Utf8StreamDecoder key_decoder_;
  std::string keys_;
  bool in_character_ = false;
  std::array<struct sigaction, kWatchedSignals.size()> previous_actions_{};
  sigset_t previous_mask_{};
  std::thread watcher_;
};

namespace {

TerminalLineSource::Impl& impl_of(EditLine* editor) {
  void* data = nullptr;
  editing().el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<TerminalLineSource::Impl*>(data);
}

int read_char(EditLine* editor, wchar_t* out) { return impl_of(editor).next_char(out); }

char* prompt_text(EditLine* editor) { return const_cast<char*>(impl_of(editor).prompt().c_str()); }

unsigned char complete_at_cursor(EditLine* editor, int /*key*/) {
  return impl_of(editor).complete(editor);
}

unsigned char clear_keeping_search(EditLine* editor, int /*key*/) {
  return impl_of(editor).clear_screen();
}

}  // namespace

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
