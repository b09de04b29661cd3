// Ctrl-C in a Windows console: the console ends the read it interrupts with
// no characters and ERROR_OPERATION_ABORTED, and the control handler runs on
// a thread of its own, before or after that read returns. Either way the line
// is dropped and the shell prompts again; only the end of input ends it. A
// Ctrl-C after the line was read cancels that line's command.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/cancel_scope.h"
#include "console_input_windows.h"
#include "console_line_reader_windows.h"

namespace vendra_shell_test {
namespace {

using vendra_shell::ConsoleInput;
using vendra_shell::ConsoleLineReader;
using vendra_shell::ConsoleRead;

// One read as the console answers it.
struct Step {
  std::wstring text;  // what the read hands over
  bool succeeded = true;
  DWORD error = ERROR_SUCCESS;
  int ctrl_c_during = 0;  // control handler calls before the read returns
  int ctrl_c_after = 0;   // control handler calls once the line is handed over
};

Step typed(std::wstring text, int ctrl_c_during = 0, int ctrl_c_after = 0) {
  return {.text = std::move(text), .ctrl_c_during = ctrl_c_during, .ctrl_c_after = ctrl_c_after};
}

// Ctrl-C: no characters and ERROR_OPERATION_ABORTED, as a success or a failure.
Step aborted(int ctrl_c_during, bool succeeded = true) {
  return {.text = {},
          .succeeded = succeeded,
          .error = ERROR_OPERATION_ABORTED,
          .ctrl_c_during = ctrl_c_during};
}

// A read that fails for another reason.
Step failed(DWORD error) { return {.text = {}, .succeeded = false, .error = error}; }

// A console that answers each read from a script; past its end every read
// fails as on a closed handle.
class ScriptedConsole : public ConsoleInput {
 public:
  explicit ScriptedConsole(std::vector<Step> steps) : steps_(std::move(steps)) {}

  void attach(ConsoleLineReader& reader) { reader_ = &reader; }

  ConsoleRead read(wchar_t* buffer, DWORD size, CONSOLE_READCONSOLE_CONTROL& /*control*/) override {
    if (next_ == steps_.size()) {
      return {.succeeded = false, .count = 0, .error = ERROR_INVALID_HANDLE};
    }
    const Step& step = steps_[next_++];
    for (int i = 0; i < step.ctrl_c_during; ++i) reader_->interrupt();
    ctrl_c_after_ = step.ctrl_c_after;
    const auto count = static_cast<DWORD>(step.text.size());
    EXPECT_LE(count, size);
    step.text.copy(buffer, count);
    return {.succeeded = step.succeeded, .count = count, .error = step.error};
  }

  // The handler calls due once the last read's line is handed over.
  int take_ctrl_c_after() { return std::exchange(ctrl_c_after_, 0); }

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int ctrl_c_after_ = 0;
  ConsoleLineReader* reader_ = nullptr;
};

struct Line {
  std::string text;
  bool cancelled = false;  // whether a Ctrl-C reached the scope of its command
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
  *out << '"' << line.text << '"' << (line.cancelled ? " cancelled" : "");
}

struct Session {
  std::vector<Line> lines;  // every line read before the end of input
  std::string output;
};

// Reads lines as the shell does, each in a cancel scope opened before it is
// read, until the end of input.
Session run_session(std::vector<Step> steps) {
  ScriptedConsole console(std::move(steps));
  std::ostringstream out;
  ConsoleLineReader reader(console, out);
  console.attach(reader);
  reader.start_up_over();
  Session session;
  for (int reads = 0; reads < 20; ++reads) {
    const base::CancelScope scope;
    const auto line = reader.read_line("> ");
    if (!line) break;
    for (int i = console.take_ctrl_c_after(); i > 0; --i) reader.interrupt();
    session.lines.push_back({*line, scope.cancelled()});
  }
  session.output = out.str();
  return session;
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Line> lines;
  std::string output;
};

TEST(ConsoleLineReaderTest, CtrlCDropsTheLineAndOnlyTheEndOfInputEndsTheSession) {
  const std::vector<Case> cases = {
      {"a line as typed", {typed(L"status\r\n")}, {{"status"}}, "> > "},
      {"Ctrl-C, the handler before the read returns",
       {aborted(1), typed(L"status\r\n")},
       {{"status"}},
       "> \n> > "},
      {"Ctrl-C, the read failing with the abort",
       {aborted(1, false), typed(L"status\r\n")},
       {{"status"}},
       "> \n> > "},
      {"Ctrl-C, the handler during the next read",
       {aborted(0), typed(L"status\r\n", 1)},
       {{"status"}},
       "> \n> > "},
      {"Ctrl-C, the handler while the next line's command runs",
       {aborted(0), typed(L"status\r\n", 0, 1)},
       {{"status"}},
       "> \n> > "},
      {"two Ctrl-C, both handlers before the read returns",
       {aborted(2), typed(L"status\r\n")},
       {{"status"}},
       "> \n> > "},
      {"Ctrl-C after the line was read cancels its command",
       {typed(L"status\r\n", 1), typed(L"status\r\n")},
       {{"status", true}, {"status"}},
       "> > > "},
      {"Ctrl-C after an empty line was read", {typed(L"\r\n", 1)}, {{""}}, "> > "},
      {"Ctrl-C while the command runs cancels it",
       {typed(L"status\r\n", 0, 1)},
       {{"status", true}},
       "> > "},
      {"Ctrl-Z and Enter end the input", {typed(L"\x1a\r\n"), typed(L"status\r\n")}, {}, "> "},
      {"a read with no characters and no abort ends the input",
       {typed(L""), typed(L"status\r\n")},
       {},
       "> "},
      {"a read failing otherwise ends the input",
       {failed(ERROR_INVALID_HANDLE), typed(L"status\r\n")},
       {},
       "> "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = run_session(c.steps);
    EXPECT_EQ(session.lines, c.lines);
    EXPECT_EQ(session.output, c.output);
  }
}

}  // namespace
}  // namespace vendra_shell_test
