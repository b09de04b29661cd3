#include "console_input_windows.h"

namespace vendra_shell {
namespace {

class SystemConsoleInput : public ConsoleInput {
 public:
  explicit SystemConsoleInput(HANDLE input) : input_(input) {}

  ConsoleRead read(wchar_t* buffer, DWORD size, CONSOLE_READCONSOLE_CONTROL& control) override {
    ConsoleRead read;
    // A read that succeeds need not set the last error; Ctrl-C's does, and
    // an older error must not pass for it.
    SetLastError(ERROR_SUCCESS);
    read.succeeded = ReadConsoleW(input_, buffer, size, &read.count, &control) != 0;
    read.error = GetLastError();
    return read;
  }

 private:
  HANDLE input_;
};

}  // namespace

std::unique_ptr<ConsoleInput> system_console_input(HANDLE input) {
  return std::make_unique<SystemConsoleInput>(input);
}

}  // namespace vendra_shell
