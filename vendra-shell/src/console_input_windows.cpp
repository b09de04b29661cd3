/*
 * Passes console reads, cursor queries, moves and blanking on to the Win32 console API: reads use
 * the input handle, the rest the output handle. The object keeps no state besides the two handles,
 * which it borrows and does not close.
 */
#include "console_input_windows.h"

namespace vendra_shell {
namespace {

class SystemConsoleInput : public ConsoleInput {
 public:
  SystemConsoleInput(HANDLE input, HANDLE output) : input_(input), output_(output) {}

  ConsoleRead read(wchar_t* buffer, DWORD size, CONSOLE_READCONSOLE_CONTROL& control) override {
    ConsoleRead read;
    // A read that succeeds need not set the last error; Ctrl-C's does, and
    // an older error must not pass for it.
    SetLastError(ERROR_SUCCESS);
    read.succeeded = ReadConsoleW(input_, buffer, size, &read.count, &control) != 0;
    // Taken before another call can change it.
    read.error = GetLastError();
    return read;
  }

  std::optional<ConsoleCursor> cursor() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
    // The width is the screen buffer's, which can be larger than the visible window's.
    return ConsoleCursor{
        .x = info.dwCursorPosition.X, .y = info.dwCursorPosition.Y, .columns = info.dwSize.X};
  }

  void move_cursor(SHORT x, SHORT y) override { SetConsoleCursorPosition(output_, {x, y}); }

  void blank(SHORT x, SHORT y, DWORD cells) override {
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', cells, {x, y}, &written);
  }

 private:
  HANDLE input_;
  HANDLE output_;
};

}  // namespace

std::unique_ptr<ConsoleInput> system_console_input(HANDLE input, HANDLE output) {
  return std::make_unique<SystemConsoleInput>(input, output);
}

}  // namespace vendra_shell
