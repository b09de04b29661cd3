#pragma once

#include <windows.h>

#include <memory>

namespace vendra_shell {

// What one ReadConsoleW call gave.
struct ConsoleRead {
  bool succeeded = false;       // what ReadConsoleW returned
  DWORD count = 0;              // characters it placed in the buffer
  DWORD error = ERROR_SUCCESS;  // GetLastError() right after it
};

// The console reads the line source makes, apart from the console itself, so
// that what a console hands over (Ctrl-C's aborted reads among it) can be
// scripted.
class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  // As ReadConsoleW on the console's input.
  virtual ConsoleRead read(wchar_t* buffer, DWORD size, CONSOLE_READCONSOLE_CONTROL& control) = 0;
};

// The console behind `input`, a console input handle.
std::unique_ptr<ConsoleInput> system_console_input(HANDLE input);

}  // namespace vendra_shell
