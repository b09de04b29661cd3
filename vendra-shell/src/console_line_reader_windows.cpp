#include "console_line_reader_windows.h"

#include <algorithm>

#include "shell.h"
#include "utf16_windows.h"

namespace vendra_shell {
namespace {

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

std::optional<std::string> ConsoleLineReader::read_line(std::string_view prompt) {
  std::optional<std::string> line;
  while (true) {
    {
      const std::lock_guard lock(mutex_);
      router_.prompt_shown();
      // Every aborted read so far is paired: a Ctrl-C still unanswered came
      // between reads (a second one soon after the first), with no line to
      // drop and none to cancel.
      unanswered_presses_ = 0;
    }
    out_ << prompt << std::flush;
    const Read read = read_console_line();
    if (read.status == Read::kInterrupted) {
      {
        const std::lock_guard lock(mutex_);
        if (unanswered_presses_ > 0) {
          --unanswered_presses_;
        } else {
          ++unanswered_aborts_;
        }
      }
      // Ctrl-C dropped the line; the cursor is still on it.
      out_ << "\n";
      continue;
    }
    // Ctrl-Z at the start of a line ends the input, as Ctrl-D does elsewhere.
    if (read.status == Read::kLine && !read.text.starts_with(L"\x1a")) line = to_utf8(read.text);
    break;
  }
  const std::lock_guard lock(mutex_);
  router_.line_taken();
  if (unanswered_presses_ > 0) {
    // The Ctrl-C came after the line was read: the command it reaches is the
    // one this line starts (the shell opened its scope before reading).
    unanswered_presses_ = 0;
    if (line && !line->empty()) router_.cancel();
  }
  out_.flush();
  return line;
}

void ConsoleLineReader::interrupt() {
  const std::lock_guard lock(mutex_);
  if (unanswered_aborts_ > 0) {
    // The read this Ctrl-C ended has already dropped its line.
    --unanswered_aborts_;
  } else if (router_.route() == InterruptRouter::Route::kLine) {
    ++unanswered_presses_;
  } else {
    router_.cancel();
  }
}

void ConsoleLineReader::start_up_over() {
  const std::lock_guard lock(mutex_);
  router_.start_up_over();
}

// One line as the console hands it over, without its CR LF. Tab ends a read
// early when the console's read control allows it; the line is completed and
// the read goes on with it as text already typed.
ConsoleLineReader::Read ConsoleLineReader::read_console_line() {
  Read read;
  std::wstring buffer;
  DWORD initial = 0;
  while (true) {
    buffer.resize(std::max<std::size_t>(4096, initial + 1024));
    CONSOLE_READCONSOLE_CONTROL control{};
    control.nLength = sizeof control;
    control.nInitialChars = initial;
    control.dwCtrlWakeupMask = 1u << L'\t';
    const ConsoleRead got = input_.read(buffer.data(), static_cast<DWORD>(buffer.size()), control);
    // Ctrl-C ends the read with no characters and this error, whether the
    // call reports success or failure; anything else without characters is
    // the end of input.
    if (!got.succeeded || got.count == 0) {
      read.status = got.error == ERROR_OPERATION_ABORTED ? Read::kInterrupted : Read::kEnd;
      return read;
    }
    buffer.resize(got.count);
    const std::size_t tab = buffer.find(L'\t');
    const std::size_t end = buffer.find(L'\n');
    if (tab != std::wstring::npos && (end == std::wstring::npos || tab < end)) {
      std::wstring before = buffer.substr(0, tab);
      const std::wstring insert = to_utf16(completion(to_utf8(before)));
      if (!insert.empty()) out_ << to_utf8(insert) << std::flush;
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

}  // namespace vendra_shell
