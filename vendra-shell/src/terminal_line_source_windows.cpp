#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "cancel_command.h"
#include "shell.h"
#include "vendra-shell/terminal_line_source.h"

namespace vendra_shell {
namespace {

bool is_console(DWORD standard_handle) {
  DWORD mode = 0;
  // GetFileType says "character device" for the null device too; only a
  // console has a console mode.
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

std::wstring to_utf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Malformed UTF-8 becomes U+FFFD.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // A lone surrogate becomes U+FFFD.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// The length of the text without an incomplete UTF-8 sequence at its end,
// which waits for the rest of its bytes.
std::size_t complete_length(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return need > back ? size - back : size;
  }
  return size;
}

// Standard output while it is a console: the C runtime's streams would send
// UTF-8 through the console's code page byte by byte, so the text goes to the
// console as UTF-16.
class ConsoleOutputBuffer : public std::streambuf {
 public:
  explicit ConsoleOutputBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_ += traits_type::to_char_type(c);
      if (pending_.size() >= kChunk) write_complete();
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= kChunk) write_complete();
    return count;
  }

  int sync() override {
    write_complete();
    return 0;
  }

 private:
  static constexpr std::size_t kChunk = 4096;

  void write_complete() {
    const std::size_t length = complete_length(pending_);
    const std::wstring wide = to_utf16(std::string_view(pending_).substr(0, length));
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(console_, wide.data() + done, count, &written, nullptr) || written == 0) {
        break;
      }
      done += written;
    }
    pending_.erase(0, length);
  }

  HANDLE console_;
  std::string pending_;
};

// Puts std::cout on the console buffer for the rest of the run, and back
// before the runtime's last flush at exit.
class ConsoleOutput {
 public:
  ConsoleOutput() : buffer_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    std::cout.flush();
    previous_ = std::cout.rdbuf(&buffer_);
  }
  ~ConsoleOutput() {
    std::cout.flush();
    std::cout.rdbuf(previous_);
  }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

 private:
  ConsoleOutputBuffer buffer_;
  std::streambuf* previous_ = nullptr;
};

// Pipes and files carry the bytes as they are, as on other systems: no
// carriage return added before a line feed, none taken away.
void prepare_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  if (is_console(STD_OUTPUT_HANDLE)) {
    SetConsoleOutputCP(CP_UTF8);
    static ConsoleOutput output;
  }
}

std::atomic<bool> g_at_prompt = false;
std::atomic<bool> g_interrupted = false;

// Runs on a thread of its own that the system starts for each Ctrl-C.
BOOL WINAPI on_control(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  if (g_at_prompt) {
    g_interrupted = true;
  } else {
    cancel_running_command();
  }
  return TRUE;
}

// What Tab adds to `before`, the command word typed so far: the rest of the
// one command that starts so, with a space, or what all those that start so
// share. Nothing once the line holds more than the command word.
std::string completion(std::string_view before) {
  if (before.find_first_of(" \t") != std::string_view::npos) return {};
  std::string common;
  int matches = 0;
  for (const auto& command : commands()) {
    if (!command.word.starts_with(before)) continue;
    if (matches++ == 0) {
      common = command.word;
    } else {
      const auto end =
          std::mismatch(common.begin(), common.end(), command.word.begin(), command.word.end());
      common.erase(end.first, common.end());
    }
  }
  if (matches == 0) return {};
  std::string insert = common.substr(before.size());
  if (matches == 1) insert += ' ';
  return insert;
}

}  // namespace

// Lines from the console in its cooked mode: the console itself edits the
// line and keeps the history (Up, Down, F7), and hands over UTF-16.
class TerminalLineSource::Impl {
 public:
  Impl() : input_(GetStdHandle(STD_INPUT_HANDLE)) {
    GetConsoleMode(input_, &previous_mode_);
    // Cooked mode; the other settings (insert mode, mouse selection) stay
    // as the user has them.
    SetConsoleMode(input_,
                   previous_mode_ | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    SetConsoleCtrlHandler(on_control, TRUE);
  }

  ~Impl() {
    SetConsoleCtrlHandler(on_control, FALSE);
    SetConsoleMode(input_, previous_mode_);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::optional<std::string> read_line(std::string_view prompt) {
    std::optional<std::string> line;
    while (true) {
      g_interrupted = false;
      g_at_prompt = true;
      std::cout << prompt;
      std::cout.flush();
      const Read read = read_console_line();
      g_at_prompt = false;
      if (read.status == Read::kEnd) break;
      if (read.status == Read::kInterrupted || g_interrupted) {
        // Ctrl-C drops the line. Windows ends the read at once and the cursor
        // stays on the line; a console that waits for Enter has moved on.
        if (read.status == Read::kInterrupted) std::cout << "\n";
        continue;
      }
      // Ctrl-Z at the start of a line ends the input, as Ctrl-D does elsewhere.
      if (read.text.starts_with(L"\x1a")) break;
      line = to_utf8(read.text);
      break;
    }
    std::cout.flush();
    return line;
  }

 private:
  struct Read {
    enum Status { kLine, kInterrupted, kEnd } status = kLine;
    std::wstring text;
  };

  // One line as the console hands it over, without its CR LF. Tab ends a read
  // early when the console's read control allows it; the line is completed
  // and the read goes on with it as text already typed.
  Read read_console_line() {
    Read read;
    std::wstring buffer;
    DWORD initial = 0;
    while (true) {
      buffer.resize(std::max<std::size_t>(4096, initial + 1024));
      CONSOLE_READCONSOLE_CONTROL control{};
      control.nLength = sizeof control;
      control.nInitialChars = initial;
      control.dwCtrlWakeupMask = 1u << L'\t';
      DWORD count = 0;
      if (!ReadConsoleW(input_, buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                        &control)) {
        read.status = GetLastError() == ERROR_OPERATION_ABORTED ? Read::kInterrupted : Read::kEnd;
        return read;
      }
      if (count == 0) {
        read.status = g_interrupted || initial > 0 ? Read::kInterrupted : Read::kEnd;
        return read;
      }
      buffer.resize(count);
      const std::size_t tab = buffer.find(L'\t');
      const std::size_t end = buffer.find(L'\n');
      if (tab != std::wstring::npos && (end == std::wstring::npos || tab < end)) {
        std::wstring before = buffer.substr(0, tab);
        const std::wstring insert = to_utf16(completion(to_utf8(before)));
        if (!insert.empty()) std::cout << to_utf8(insert) << std::flush;
        buffer = before + insert;
        initial = static_cast<DWORD>(buffer.size());
        continue;
      }
      if (end == std::wstring::npos) {
        // Longer than the buffer: the console has the rest.
        read.text += buffer;
        initial = 0;
        continue;
      }
      read.text += buffer.substr(0, end);
      if (!read.text.empty() && read.text.back() == L'\r') read.text.pop_back();
      return read;
    }
  }

  HANDLE input_;
  DWORD previous_mode_ = 0;
};

bool TerminalLineSource::available() {
  return is_console(STD_INPUT_HANDLE) && is_console(STD_OUTPUT_HANDLE);
}

TerminalLineSource::TerminalLineSource() : impl_(std::make_unique<Impl>()) {}
TerminalLineSource::~TerminalLineSource() = default;

std::optional<std::string> TerminalLineSource::read_line(std::string_view prompt) {
  return impl_->read_line(prompt);
}

// The console's own read control completes command words; place names
// complete at POSIX terminals only.
void TerminalLineSource::use_completer(TabCompleter* /*completer*/) {}
void TerminalLineSource::above_prompt(std::string_view /*text*/) {}
void TerminalLineSource::request_waits(Service /*service*/) {}
void TerminalLineSource::request_over() {}

std::unique_ptr<LineSource> console_line_source() {
  prepare_standard_streams();
  if (TerminalLineSource::available()) return std::make_unique<TerminalLineSource>();
  return std::make_unique<StreamLineSource>(std::cin, std::cout);
}

}  // namespace vendra_shell
