/*
 * Wraps the terminal and locale calls behind the line editor and the waiting line: raw writes, the
 * window's width, and conversion between UTF-8 and wide text. Conversion and column counting
 * depend on the current LC_CTYPE, so use_utf8_ctype() has to run before them. Failures are not
 * reported but end in a usable value, such as 80 columns or a shorter text.
 */
#include "terminal_text_posix.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

namespace vendra_shell {

void write_out(std::string_view text) {
  while (!text.empty()) {
    const auto written = write(STDOUT_FILENO, text.data(), text.size());
    // A partial write leaves the rest for the next round and an interrupted one is tried again;
    // after another failure the remaining text is dropped.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string echoed(std::string_view mark) {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return {};
  const bool shows = (mode.c_lflag & ECHO) != 0 && (mode.c_lflag & ECHOCTL) != 0;
  return shows ? std::string(mark) : std::string();
}

int terminal_columns() {
  winsize size{};
  // A reported width of 0 counts as 80 too, so the result is at least 1 and callers may divide by
  // it.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void use_utf8_ctype() {
  const char* locale = std::setlocale(LC_CTYPE, "");
  if (locale == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

std::string utf8_of(const wchar_t* begin, const wchar_t* end) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const wchar_t* at = begin; at < end; ++at) {
    const std::size_t used = std::wcrtomb(bytes, *at, &state);
    if (used != static_cast<std::size_t>(-1)) out.append(bytes, used);
  }
  return out;
}

std::wstring wide_of(std::string_view text) {
  std::wstring out;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, text.data(), text.size(), &state);
    // The error results -1 and -2 are huge as size_t, so one comparison catches malformed and
    // cut-off sequences; a NUL ends the conversion as well.
    if (used == 0 || used > text.size()) break;  // the shell's text is valid UTF-8
    out.push_back(wide);
    text.remove_prefix(used);
  }
  return out;
}

int columns_of(const std::wstring& text) {
  int columns = 0;
  // wcwidth() gives -1 for a control character, which would otherwise take a column off the sum.
  for (const wchar_t c : text) columns += std::max(0, wcwidth(c));
  return columns;
}

}  // namespace vendra_shell
