#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console_input_windows.h"
#include "interrupt_router.h"

namespace vendra_shell {

// Lines from a console in its cooked mode, and what Ctrl-C means for them.
//
// The console ends a read that Ctrl-C interrupts with no characters and
// ERROR_OPERATION_ABORTED, and the system runs the control handler on a thread
// of its own, before or after that read returns. Each aborted read is paired
// with one handler call, whichever comes first, so a Ctrl-C counts once. A
// handler call at the prompt that no aborted read answers came after the line
// was read: it cancels that line's command, as elsewhere.
class ConsoleLineReader {
 public:
  // Both must outlive the reader.
  ConsoleLineReader(ConsoleInput& input, std::ostream& out) : input_(input), out_(out) {}

  // Shows the prompt and reads one line without its CR LF; nothing at the
  // end of input (Ctrl-Z and Enter at the start of a line, or a read that
  // fails). A Ctrl-C drops the line being typed and prompts again.
  std::optional<std::string> read_line(std::string_view prompt);

  // What the control handler does for Ctrl-C and Ctrl-Break. Any thread.
  void interrupt();
  // The shell's start-up check is over: from now on a Ctrl-C outside a
  // prompt reaches only the command whose line was taken.
  void start_up_over();

 private:
  struct Read {
    enum Status { kLine, kInterrupted, kEnd } status = kLine;
    std::wstring text;
  };

  Read read_console_line();

  ConsoleInput& input_;
  std::ostream& out_;
  std::mutex mutex_;
  InterruptRouter router_;      // guarded by mutex_
  int unanswered_presses_ = 0;  // guarded by mutex_: handler calls no aborted read has paired
  int unanswered_aborts_ = 0;   // guarded by mutex_: aborted reads whose handler call is to come
};

}  // namespace vendra_shell
