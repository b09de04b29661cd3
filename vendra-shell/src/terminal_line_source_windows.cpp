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

#include "console_input_windows.h"
#include "console_line_reader_windows.h"
#include "utf16_windows.h"
#include "vendra-shell/terminal_line_source.h"

namespace vendra_shell {
namespace {

bool is_console(DWORD standard_handle) {
  DWORD mode = 0;
  // GetFileType says "character device" for the null device too; only a
  // console has a console mode.
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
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

// The reader of the line source in use; the control handler cannot be given
// it any other way.
std::atomic<ConsoleLineReader*> g_reader = nullptr;

// Runs on a thread of its own that the system starts for each Ctrl-C.
BOOL WINAPI on_control(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  if (ConsoleLineReader* reader = g_reader) reader->interrupt();
  return TRUE;
}

}  // namespace

// Lines from the console in its cooked mode: the console itself edits the
// line and keeps the history (Up, Down, F7), and hands over UTF-16; Tab ends
// a read so that the shell completes the line.
class TerminalLineSource::Impl {
 public:
  Impl()
      : input_(GetStdHandle(STD_INPUT_HANDLE)),
        console_(system_console_input(input_, GetStdHandle(STD_OUTPUT_HANDLE))),
        reader_(*console_, std::cout) {
    GetConsoleMode(input_, &previous_mode_);
    // Cooked mode; the other settings (insert mode, mouse selection) stay
    // as the user has them.
    SetConsoleMode(input_,
                   previous_mode_ | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    g_reader = &reader_;
    SetConsoleCtrlHandler(on_control, TRUE);
  }

  ~Impl() {
    SetConsoleCtrlHandler(on_control, FALSE);
    g_reader = nullptr;
    SetConsoleMode(input_, previous_mode_);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  ConsoleLineReader& reader() { return reader_; }

 private:
  HANDLE input_;
  std::unique_ptr<ConsoleInput> console_;
  ConsoleLineReader reader_;
  DWORD previous_mode_ = 0;
};

bool TerminalLineSource::available() {
  return is_console(STD_INPUT_HANDLE) && is_console(STD_OUTPUT_HANDLE);
}

TerminalLineSource::TerminalLineSource() : impl_(std::make_unique<Impl>()) {}
TerminalLineSource::~TerminalLineSource() = default;

std::optional<std::string> TerminalLineSource::read_line(std::string_view prompt) {
  return impl_->reader().read_line(prompt);
}

bool TerminalLineSource::ready() const { return true; }

void TerminalLineSource::use_completer(TabCompleter* completer) {
  impl_->reader().use_completer(completer);
}
// The console draws the prompt again only after a listing, with the line
// below what the shell printed.
void TerminalLineSource::above_prompt(std::string_view /*text*/) {}
void TerminalLineSource::request_waits(Service service) { impl_->reader().request_waits(service); }
void TerminalLineSource::request_over() { impl_->reader().request_over(); }

std::unique_ptr<LineSource> console_line_source() {
  prepare_standard_streams();
  if (TerminalLineSource::available()) return std::make_unique<TerminalLineSource>();
  return std::make_unique<StreamLineSource>(std::cin, std::cout);
}

}  // namespace vendra_shell
