// Lines from a Windows console. The console ends the read Ctrl-C interrupts
// with no characters and ERROR_OPERATION_ABORTED, and the control handler
// runs on a thread of its own, before or after that read returns. Either way
// the line is dropped, marked "^C", and the shell prompts again; only the end
// of input ends it. A Ctrl-C after the line was read cancels that line's
// command. Tab ends a read early, and the line completed goes on as typed.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/cancel_scope.h"
#include "console_line_reader_windows.h"
#include "scripted_console_windows.h"
#include "test_support/wait_until.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell_test {
namespace {

using vendra_shell::ConsoleLineReader;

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
  std::ostringstream out;
  ScriptedConsole console(std::move(steps), out);
  ConsoleLineReader reader(console, out);
  console.attach(reader);
  // The planner finds one stop, for one text only.
  vendra_shell::TabCompleter completer([](const std::string& text) {
    return text == "north square" ? std::vector<std::string>{"North Square"}
                                  : std::vector<std::string>{};
  });
  reader.use_completer(&completer);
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

void expect_sessions(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = run_session(c.steps);
    EXPECT_EQ(session.lines, c.lines);
    EXPECT_EQ(session.output, c.output);
  }
}

TEST(ConsoleLineReaderTest, CtrlCDropsTheLineAndOnlyTheEndOfInputEndsTheSession) {
  expect_sessions({
      {"a line as typed", {typed(L"status\r\n")}, {{"status"}}, "> > "},
      {"Ctrl-C, the handler before the read returns",
       {aborted(1), typed(L"status\r\n")},
       {{""}, {"status"}},
       "> ^C\n> > "},
      {"Ctrl-C, the read failing with the abort",
       {aborted(1, false), typed(L"status\r\n")},
       {{""}, {"status"}},
       "> ^C\n> > "},
      {"Ctrl-C, the handler during the next read",
       {aborted(0), typed(L"status\r\n", 1)},
       {{""}, {"status"}},
       "> ^C\n> > "},
      {"Ctrl-C, the handler while the next line's command runs",
       {aborted(0), typed(L"status\r\n", 0, 1)},
       {{""}, {"status"}},
       "> ^C\n> > "},
      {"two Ctrl-C, both handlers before the read returns",
       {aborted(2), typed(L"status\r\n")},
       {{""}, {"status"}},
       "> ^C\n> > "},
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
  });
}

// Tab ends the read with the Tab where the cursor was; the line completed
// is drawn again where it starts and handed to the next read as typed.
TEST(ConsoleLineReaderTest, TabCompletesTheLineAndTheReadGoesOnWithIt) {
  expect_sessions({
      {"one command word",
       {typed(L"det\t"), typed(L"1\r\n")},
       {{"details 1"}},
       "> " + drawn_again(L"details ") + "> "},
      {"what several share, then the list on a second Tab",
       {typed(L"ne\t"), typed(L"\t"), typed(L"s\r\n")},
       {{"nexts"}},
       "> " + drawn_again(L"next") + drawn_again(L"next") + "\nnext  nexts\n> next> "},
      {"text after the cursor stays, the cursor at the end",
       {typed(L"st\tx"), typed(L"\r\n")},
       {{"status x"}},
       "> " + drawn_again(L"status x") + "> "},
      {"nothing to complete beeps",
       {typed(L"details 1\t"), typed(L"\r\n")},
       {{"details 1"}},
       "> " + drawn_again(L"details 1") + "\a> "},
      {"a place name shorter than the text blanks what is left of it",
       {typed(L"to north    square\t"), typed(L"\r\n")},
       {{"to North Square"}},
       "> " + drawn_again(L"to North Square") + "> "},
      {"no place found beeps",
       {typed(L"to Nowhere\t"), typed(L"\r\n")},
       {{"to Nowhere"}},
       "> " + drawn_again(L"to Nowhere") + "\a> "},
  });
}

// The waiting line goes where the answer will print, the cursor left at its
// start, and is blanked when the wait is over; a wait over before its line
// is due shows nothing.
TEST(ConsoleLineReaderTest, TheWaitingLineIsErasedWhenTheWaitIsOver) {
  std::ostringstream out;
  ScriptedConsole console({}, out);
  {
    ConsoleLineReader reader(console, out, std::chrono::hours(1));
    reader.request_waits(vendra_shell::Service::kPlanner);
    reader.request_over();
  }
  EXPECT_EQ(out.str(), "");
  {
    ConsoleLineReader reader(console, out, std::chrono::seconds(0));
    reader.request_waits(vendra_shell::Service::kBooking);
    // Asked for the row's width right before the line is written.
    ASSERT_TRUE(test_support::wait_until([&] { return console.cursor_asked > 0; }));
    reader.request_over();
  }
  EXPECT_EQ(out.str(), "waiting for the booking service… (Ctrl-C cancels)\r<blank 0,0 80>");
}

}  // namespace
}  // namespace vendra_shell_test
