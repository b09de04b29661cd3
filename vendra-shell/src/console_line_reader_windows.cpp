#include "console_line_reader_windows.h"

#include <algorithm>

#include "utf16_windows.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell {

std::optional<std::string> ConsoleLineReader::read_line(std::string_view prompt) {
  prompt_.assign(prompt);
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
  std::optional<std::string> line;
  if (read.status == Read::kInterrupted) {
    {
      const std::lock_guard lock(mutex_);
      if (unanswered_presses_ > 0) {
        --unanswered_presses_;
      } else {
        ++unanswered_aborts_;
      }
    }
    // The cursor is still on the dropped line, which stays on screen marked
    // as a shell marks it. It reads as an empty line, so that the shell
    // shows the search and the prompt again.
    out_ << "^C\n";
    line.emplace();
  } else if (read.status == Read::kLine && !read.text.starts_with(L"\x1a")) {
    // Ctrl-Z at the start of a line ends the input, as Ctrl-D does elsewhere.
    line = to_utf8(read.text);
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

void ConsoleLineReader::use_completer(TabCompleter* completer) {
  completer_ = completer;
  if (completer != nullptr) start_up_over();
}

void ConsoleLineReader::request_waits(Service service) {
  wait_line_.begin(std::string(wait_text(service)));
}

void ConsoleLineReader::request_over() { wait_line_.end(); }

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
// early, the Tab in the text where the cursor was; the line is completed and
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
      buffer = complete(buffer.substr(0, tab), buffer.substr(tab + 1));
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

// The console goes on with the whole line as typed text, the cursor at its
// end: a read can be given text before the cursor only.
std::wstring ConsoleLineReader::complete(const std::wstring& before, const std::wstring& after) {
  const std::string head = to_utf8(before);
  const EditedLine line{.text = head + to_utf8(after), .cursor = head.size()};
  const TabResult result = press_tab(line);
  const std::wstring text = to_utf16(result.line ? result.line->text : line.text);
  draw_again(before, before.size() + after.size(), text);
  if (!result.listing.empty()) out_ << '\n' << result.listing << prompt_ << to_utf8(text);
  if (result.beep) out_ << '\a';
  out_.flush();
  return text;
}

TabResult ConsoleLineReader::press_tab(const EditedLine& line) {
  if (completer_ == nullptr) return {.beep = true};
  return completer_->press_tab(line, [this](bool searching) {
    const std::lock_guard lock(mutex_);
    if (!searching) {
      router_.search_ends();
      return;
    }
    router_.search_begins();
    // A Ctrl-C that came with the Tab, when no read was there to end, is
    // for the search.
    if (unanswered_presses_ > 0) {
      unanswered_presses_ = 0;
      router_.cancel();
    }
  });
}

// The line's text starts where the cursor was less the text before it (so
// that a line the console scrolled up is found too); the new text goes
// there, and the rest of its row is blanked, and of the old line's rows: a
// console may keep on screen text after the Tab that it did not hand over.
void ConsoleLineReader::draw_again(const std::wstring& before, std::size_t old_cells,
                                   const std::wstring& text) {
  out_.flush();
  const auto cursor = input_.cursor();
  if (!cursor || cursor->columns <= 0) {
    out_ << '\r' << prompt_ << to_utf8(text);
    return;
  }
  const long columns = cursor->columns;
  const long start =
      std::max(0L, cursor->y * columns + cursor->x - static_cast<long>(before.size()));
  input_.move_cursor(static_cast<SHORT>(start % columns), static_cast<SHORT>(start / columns));
  out_ << to_utf8(text) << std::flush;
  const long end = start + static_cast<long>(text.size());
  const long last = std::max(end, start + static_cast<long>(old_cells));
  const long rows_end = (last / columns + 1) * columns;
  input_.blank(static_cast<SHORT>(end % columns), static_cast<SHORT>(end / columns),
               static_cast<DWORD>(rows_end - end));
}

}  // namespace vendra_shell
