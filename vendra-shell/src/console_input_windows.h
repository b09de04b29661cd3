#pragma once

#include <windows.h>

#include <memory>
#include <optional>

namespace vendra_shell {

// What one ReadConsoleW call gave.
struct ConsoleRead {
  bool succeeded = false;       // what ReadConsoleW returned
  DWORD count = 0;              // characters it placed in the buffer
  DWORD error = ERROR_SUCCESS;  // GetLastError() right after it
};

// Where the console's cursor is, and how wide its rows are.
struct ConsoleCursor {
  SHORT x = 0;
  SHORT y = 0;
  SHORT columns = 80;
};

// The console reads and cursor moves the line source makes, apart from the
// console itself, so that what a console hands over (Ctrl-C's aborted reads
// among it) can be scripted. Text is written through the line source's
// stream, which is flushed before the cursor is asked for or moved.
class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  // As ReadConsoleW on the console's input.
  virtual ConsoleRead read(wchar_t* buffer, DWORD size, CONSOLE_READCONSOLE_CONTROL& control) = 0;
  // The output's cursor; nothing when the output is no console.
  virtual std::optional<ConsoleCursor> cursor() = 0;
  virtual void move_cursor(SHORT x, SHORT y) = 0;
  // Blanks `cells` cells from (x, y) on, the cursor staying where it is.
  virtual void blank(SHORT x, SHORT y, DWORD cells) = 0;
};

// The console behind `input` and `output`, console input and output handles.
std::unique_ptr<ConsoleInput> system_console_input(HANDLE input, HANDLE output);

}  // namespace vendra_shell
