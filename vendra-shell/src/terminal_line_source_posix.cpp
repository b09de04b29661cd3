#include "vendra-shell/terminal_line_source.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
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
#include "interrupt_router.h"
#include "line_editor_library.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell {
namespace {

// The signal handler may only write to a pipe; a thread of ours does the rest.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int) {
  const int saved = errno;
  const char byte = 'i';
  [[maybe_unused]] const auto written = write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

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

// Reads one character as UTF-8 straight from the terminal, so that an
// interrupt can end the wait for it.
int read_char(EditLine* editor, wchar_t* out);
unsigned char complete_at_cursor(EditLine* editor, int key);
char* prompt_text(EditLine* editor);

}  // namespace

class TerminalLineSource::Impl {
 public:
  Impl() {
    use_utf8_ctype();
    // Non-blocking, so that every wakeup waiting in it can be drained.
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
      close_pipes();
      return;
    }
    // Ctrl-C reaches only the watcher: this thread, and every thread it
    // starts from now on (the transfer engine's among them), has SIGINT
    // blocked, so a write to the terminal held up by Ctrl-S never fails with
    // EINTR and leaves the output stream failed.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous_mask_);
    try {
      watcher_ = std::thread([this, interrupt] {
        pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
        watch_interrupts();
      });
    } catch (const std::system_error&) {
      pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
      close_pipes();
      return;
    }

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // Threads started before this one may still take the signal; their
    // calls go on as if it had not come.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_action_);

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
  }

  ~Impl() {
    if (!ready()) return;
    editing().el_end(editor_);
    editing().history_end(history_);
    sigaction(SIGINT, &previous_action_, nullptr);
    const char quit = 'q';
    [[maybe_unused]] const auto written = write(g_signal_pipe[1], &quit, 1);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    close_pipes();
  }

  // Whether the pipes and the thread that take Ctrl-C could be made.
  bool ready() const { return watcher_.joinable(); }

  std::optional<std::string> read_line(std::string_view prompt) {
    prompt_.assign(prompt);
    {
      std::lock_guard lock(state_mutex_);
      router_.prompt_shown();
    }
    std::optional<std::string> line;
    while (true) {
      interrupted_ = false;
      int count = 0;
      const char* text = editing().el_gets(editor_, &count);
      if (text != nullptr && count > 0) {
        line.emplace(text, static_cast<std::size_t>(count));
        if (line->back() == '\n') line->pop_back();
        break;
      }
      // Ctrl-D on an empty line, or Ctrl-C: leave the terminal on a fresh
      // line. A dropped line reads as an empty one, so that the shell shows
      // the search and the prompt again.
      std::fputs("\n", stdout);
      if (interrupted_) line.emplace();
      break;
    }
    {
      std::lock_guard lock(state_mutex_);
      router_.line_taken();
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

  unsigned char complete(EditLine* editor) {
    if (completer_ == nullptr) return CC_REFRESH_BEEP;
    const LineInfoW* info = editing().el_wline(editor);
    const std::string before = utf8_of(info->buffer, info->cursor);
    const EditedLine line{.text = before + utf8_of(info->cursor, info->lastchar),
                          .cursor = before.size()};
    const TabResult result = completer_->press_tab(line, [this](bool searching) {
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
    return result.beep ? CC_REFRESH_BEEP : CC_REFRESH;
  }

  // 1 for a character, 0 at the end of input, -1 when interrupted.
  int next_char(wchar_t* out) {
    std::array<unsigned char, 4> bytes{};
    std::size_t have = 0;
    std::size_t need = 1;
    while (have < need) {
      std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}}};
      if (poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (fds[1].revents & POLLIN) {
        std::lock_guard lock(state_mutex_);
        drain_wakeups();
        interrupted_ = true;
        return -1;
      }
      const auto got = read(STDIN_FILENO, &bytes[have], 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return have == 0 ? 0 : -1;
      if (have == 0) {
        const unsigned char lead = bytes[0];
        need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      }
      ++have;
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const auto used =
        std::mbrtowc(&wide, reinterpret_cast<const char*>(bytes.data()), have, &state);
    *out = used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) ? L'\uFFFD'
                                                                                        : wide;
    return 1;
  }

 private:
  void close_pipes() {
    for (int* fds : {g_signal_pipe, wake_pipe_}) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) close(fds[i]);
        fds[i] = -1;
      }
    }
  }

  // With state_mutex_ held.
  void drain_wakeups() {
    char drain[16];
    while (read(wake_pipe_[0], drain, sizeof drain) > 0) {
    }
    wake_pending_ = false;
  }

  // The terminal has echoed "^C" where the cursor was; the line feed keeps
  // what the command prints next off that line. With state_mutex_ held.
  void cancel_command() {
    const char line_feed = '\n';
    [[maybe_unused]] const auto written = write(STDOUT_FILENO, &line_feed, 1);
    router_.cancel();
  }

  void watch_interrupts() {
    while (true) {
      char byte = 0;
      const auto got = read(g_signal_pipe[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || byte == 'q') return;
      std::lock_guard lock(state_mutex_);
      switch (router_.route()) {
        case InterruptRouter::Route::kSearch:
          // A Tab's place search: it ends, and the line stays.
          router_.cancel();
          break;
        case InterruptRouter::Route::kLine: {
          const char wake = 'w';
          [[maybe_unused]] const auto written = write(wake_pipe_[1], &wake, 1);
          wake_pending_ = true;
          break;
        }
        case InterruptRouter::Route::kStartUp:
        case InterruptRouter::Route::kCommand:
          cancel_command();
          break;
      }
    }
  }

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  int wake_pipe_[2] = {-1, -1};
  // Whether a Ctrl-C drops the line being typed, cancels a Tab's place
  // search or cancels the command.
  std::mutex state_mutex_;
  InterruptRouter router_;     // guarded by state_mutex_
  bool wake_pending_ = false;  // guarded by state_mutex_
  TabCompleter* completer_ = nullptr;
  bool interrupted_ = false;
  struct sigaction previous_action_ {};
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

std::unique_ptr<LineSource> console_line_source() {
  if (TerminalLineSource::available()) {
    auto terminal = std::make_unique<TerminalLineSource>();
    if (!terminal->ready()) return nullptr;
    return terminal;
  }
  return std::make_unique<StreamLineSource>(std::cin, std::cout);
}

}  // namespace vendra_shell
