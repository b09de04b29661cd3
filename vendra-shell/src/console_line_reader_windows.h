#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console_input_windows.h"
#include "console_wait_line_windows.h"
#include "interrupt_router.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/tab_completion.h"
#include "waiting_line.h"

namespace vendra_shell {

// Lines from a console in its cooked mode, what Tab and Ctrl-C mean for
// them, and the line a waiting request shows.
//
// The console ends a read that Ctrl-C interrupts with no characters and
// ERROR_OPERATION_ABORTED, and the system runs the control handler on a thread
// of its own, before or after that read returns. Each aborted read is paired
// with one handler call, whichever comes first, so a Ctrl-C counts once. A
// handler call at the prompt that no aborted read answers came after the line
// was read: it cancels that line's command, as elsewhere.
class ConsoleLineReader : public LineSource {
 public:
  // Both must outlive the reader; `out` is the console's output.
  ConsoleLineReader(ConsoleInput& input, std::ostream& out,
                    std::chrono::steady_clock::duration wait_shown_after = kWaitShownAfter)
      : input_(input), out_(out), wait_line_(input, out, wait_shown_after) {}

  // Shows the prompt and reads one line without its CR LF; nothing at the
  // end of input (Ctrl-Z and Enter at the start of a line, or a read that
  // fails). A Ctrl-C drops the line being typed: "^C" marks it, and it
  // reads as an empty line.
  std::optional<std::string> read_line(std::string_view prompt) override;
  // The shell hands its completer over once its start-up check is over.
  void use_completer(TabCompleter* completer) override;
  void request_waits(Service service) override;
  void request_over() override;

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
  // Tab pressed between `before` and `after`: the line as completed, drawn
  // where the line was.
  std::wstring complete(const std::wstring& before, const std::wstring& after);
  TabResult press_tab(const EditedLine& line);
  void draw_again(const std::wstring& before, std::size_t old_cells, const std::wstring& text);

  ConsoleInput& input_;
  std::ostream& out_;
  ConsoleWaitLine wait_line_;
  std::string prompt_;
  TabCompleter* completer_ = nullptr;
  std::mutex mutex_;
  InterruptRouter router_;      // guarded by mutex_
  int unanswered_presses_ = 0;  // guarded by mutex_: handler calls no aborted read has paired
  int unanswered_aborts_ = 0;   // guarded by mutex_: aborted reads whose handler call is to come
};

}  // namespace vendra_shell
