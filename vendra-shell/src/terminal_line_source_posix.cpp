#include "vendra-shell/terminal_line_source.h"

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <thread>

#include "cancel_command.h"
#include "shell.h"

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

// Reads one character as UTF-8 straight from the terminal, so that an
// interrupt can end the wait for it.
int read_char(EditLine* editor, wchar_t* out);
unsigned char complete_command(EditLine* editor, int key);
char* prompt_text(EditLine* editor);

}  // namespace

class TerminalLineSource::Impl {
 public:
  Impl() {
    use_utf8_ctype();
    pipe_or_abort(g_signal_pipe);
    pipe_or_abort(wake_pipe_);
    watcher_ = std::thread([this] { watch_interrupts(); });

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_action_);

    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, 500);
    // No el_source(): the line editor reads no settings file.
    editor_ = el_init("vendra-shell", stdin, stdout, stderr);
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_PROMPT, prompt_text);
    el_set(editor_, EL_HIST, history, history_);
    el_wset(editor_, EL_GETCFN, read_char);
    // The wide form: the narrow one copies the two names and never frees them.
    el_wset(editor_, EL_ADDFN, L"vendra-complete", L"complete a command word", complete_command);
    el_set(editor_, EL_BIND, "^I", "vendra-complete", nullptr);
  }

  ~Impl() {
    el_end(editor_);
    history_end(history_);
    sigaction(SIGINT, &previous_action_, nullptr);
    const char quit = 'q';
    [[maybe_unused]] const auto written = write(g_signal_pipe[1], &quit, 1);
    watcher_.join();
    for (int* fds : {g_signal_pipe, wake_pipe_}) {
      close(fds[0]);
      close(fds[1]);
      fds[0] = fds[1] = -1;
    }
  }

  std::optional<std::string> read_line(std::string_view prompt) {
    prompt_.assign(prompt);
    at_prompt_ = true;
    std::optional<std::string> line;
    while (true) {
      interrupted_ = false;
      int count = 0;
      const char* text = el_gets(editor_, &count);
      if (text != nullptr && count > 0) {
        line.emplace(text, static_cast<std::size_t>(count));
        if (line->back() == '\n') line->pop_back();
        break;
      }
      if (!interrupted_) {
        // Ctrl-D on an empty line: leave the terminal on a fresh line.
        std::fputs("\n", stdout);
        break;
      }
      std::fputs("\n", stdout);  // Ctrl-C: drop the line, fresh prompt
    }
    at_prompt_ = false;
    std::fflush(stdout);
    if (line && line->find_first_not_of(" \t") != std::string::npos) {
      HistEvent event;
      history(history_, &event, H_ENTER, line->c_str());
    }
    return line;
  }

  const std::string& prompt() const { return prompt_; }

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
        char drain;
        [[maybe_unused]] const auto got = read(wake_pipe_[0], &drain, 1);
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
  static void pipe_or_abort(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  }

  void watch_interrupts() {
    while (true) {
      char byte = 0;
      const auto got = read(g_signal_pipe[0], &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || byte == 'q') return;
      if (at_prompt_) {
        const char wake = 'w';
        [[maybe_unused]] const auto written = write(wake_pipe_[1], &wake, 1);
      } else {
        cancel_running_command();
      }
    }
  }

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  int wake_pipe_[2] = {-1, -1};
  std::atomic<bool> at_prompt_ = false;
  bool interrupted_ = false;
  struct sigaction previous_action_ {};
  std::thread watcher_;
};

namespace {

TerminalLineSource::Impl& impl_of(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<TerminalLineSource::Impl*>(data);
}

int read_char(EditLine* editor, wchar_t* out) { return impl_of(editor).next_char(out); }

char* prompt_text(EditLine* editor) { return const_cast<char*>(impl_of(editor).prompt().c_str()); }

unsigned char complete_command(EditLine* editor, int /*key*/) {
  const LineInfo* info = el_line(editor);
  const std::string_view before(info->buffer,
                                static_cast<std::size_t>(info->cursor - info->buffer));
  // Only the command word is completed.
  if (before.find_first_of(" \t") != std::string_view::npos) return CC_REFRESH_BEEP;
  std::string common;
  bool first = true;
  for (const auto& command : commands()) {
    if (!command.word.starts_with(before)) continue;
    if (first) {
      common = command.word;
      first = false;
    } else {
      std::size_t same = 0;
      while (same < common.size() && same < command.word.size() &&
             common[same] == command.word[same]) {
        ++same;
      }
      common.resize(same);
    }
  }
  if (first) return CC_REFRESH_BEEP;
  std::string insert = common.substr(before.size());
  const bool unique = std::count_if(commands().begin(), commands().end(), [&](const Command& c) {
                        return c.word.starts_with(before);
                      }) == 1;
  if (unique) insert += ' ';
  if (insert.empty()) return CC_REFRESH_BEEP;
  el_insertstr(editor, insert.c_str());
  return CC_REFRESH;
}

}  // namespace

bool TerminalLineSource::available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

TerminalLineSource::TerminalLineSource() : impl_(std::make_unique<Impl>()) {}
TerminalLineSource::~TerminalLineSource() = default;

std::optional<std::string> TerminalLineSource::read_line(std::string_view prompt) {
  return impl_->read_line(prompt);
}

std::unique_ptr<LineSource> console_line_source() {
  if (TerminalLineSource::available()) return std::make_unique<TerminalLineSource>();
  return std::make_unique<StreamLineSource>(std::cin, std::cout);
}

}  // namespace vendra_shell
