#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console_input_windows.h"
#include "console_line_reader_windows.h"
#include "utf16_windows.h"

namespace vendra_shell_test {

// One read as the console answers it.
struct Step {
  std::wstring text;  // what the read hands over after the text it was given
  bool succeeded = true;
  DWORD error = ERROR_SUCCESS;
  int ctrl_c_during = 0;  // control handler calls before the read returns
  int ctrl_c_after = 0;   // control handler calls once the line is handed over
};

inline Step typed(std::wstring text, int ctrl_c_during = 0, int ctrl_c_after = 0) {
  return {.text = std::move(text), .ctrl_c_during = ctrl_c_during, .ctrl_c_after = ctrl_c_after};
}

// Ctrl-C: no characters and ERROR_OPERATION_ABORTED, as a success or a failure.
inline Step aborted(int ctrl_c_during, bool succeeded = true) {
  return {.text = {},
          .succeeded = succeeded,
          .error = ERROR_OPERATION_ABORTED,
          .ctrl_c_during = ctrl_c_during};
}

// A read that fails for another reason.
inline Step failed(DWORD error) { return {.text = {}, .succeeded = false, .error = error}; }

// A console that answers each read from a script; past its end every read
// fails as on a closed handle. Its screen is the reader's output, where a
// cursor move shows as "<at x,y>" and blanked cells as "<blank x,y count>".
// Every line starts on row 0 after a prompt of two columns ("> "), and a
// read that Tab ends leaves the cursor where the Tab is.
class ScriptedConsole : public vendra_shell::ConsoleInput {
 public:
  static constexpr SHORT kColumns = 80;

  ScriptedConsole(std::vector<Step> steps, std::ostream& screen)
      : steps_(std::move(steps)), screen_(screen) {}

  void attach(vendra_shell::ConsoleLineReader& reader) { reader_ = &reader; }

  vendra_shell::ConsoleRead read(wchar_t* buffer, DWORD size,
                                 CONSOLE_READCONSOLE_CONTROL& control) override {
    given.emplace_back(buffer, control.nInitialChars);
    if (next_ == steps_.size()) {
      return {.succeeded = false, .count = 0, .error = ERROR_INVALID_HANDLE};
    }
    const Step& step = steps_[next_++];
    for (int i = 0; i < step.ctrl_c_during; ++i) reader_->interrupt();
    ctrl_c_after_ = step.ctrl_c_after;
    if (step.error == ERROR_OPERATION_ABORTED || !step.succeeded) {
      column_ = 0;
      return {.succeeded = step.succeeded, .count = 0, .error = step.error};
    }
    const std::wstring text = given.back() + step.text;
    const std::size_t tab = text.find(L'\t');
    column_ = tab == std::wstring::npos ? 0 : static_cast<SHORT>(2 + tab);
    const auto count = static_cast<DWORD>(text.size());
    EXPECT_LE(count, size);
    text.copy(buffer, count);
    return {.succeeded = true, .count = count, .error = step.error};
  }

  std::optional<vendra_shell::ConsoleCursor> cursor() override {
    ++cursor_asked;
    return vendra_shell::ConsoleCursor{.x = column_, .y = 0, .columns = kColumns};
  }

  void move_cursor(SHORT x, SHORT y) override {
    screen_ << "<at " << x << ',' << y << '>';
    column_ = x;
  }

  void blank(SHORT x, SHORT y, DWORD cells) override {
    screen_ << "<blank " << x << ',' << y << ' ' << cells << '>';
  }

  // The handler calls due once the last read's line is handed over.
  int take_ctrl_c_after() { return std::exchange(ctrl_c_after_, 0); }

  // The text each read was given to start with (a completed line's).
  std::vector<std::wstring> given;
  std::atomic<int> cursor_asked = 0;

 private:
  std::vector<Step> steps_;
  std::ostream& screen_;
  std::size_t next_ = 0;
  int ctrl_c_after_ = 0;
  SHORT column_ = 0;
  vendra_shell::ConsoleLineReader* reader_ = nullptr;
};

// The screen after a line of one row is drawn again: the text where the line
// starts, the rest of the row blanked.
inline std::string drawn_again(const std::wstring& line) {
  const std::size_t end = 2 + line.size();
  return "<at 2,0>" + vendra_shell::to_utf8(line) + "<blank " + std::to_string(end) + ",0 " +
         std::to_string(ScriptedConsole::kColumns - end) + ">";
}

}  // namespace vendra_shell_test
