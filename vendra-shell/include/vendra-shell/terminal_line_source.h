#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vendra-shell/line_source.h"

namespace vendra_shell {

// Lines from an interactive terminal: editing, in-memory history for the run,
// Tab completion of command words and place names. Ctrl-C drops the line
// being typed (it reads as an empty line, "^C" marking it), cancels the place search of a Tab
// that is still running, or, while a command runs, cancels its network
// request; Ctrl-D on an empty line (Ctrl-Z and Enter in a Windows console)
// ends the input. Nothing is read from or written to disk.
class TerminalLineSource : public LineSource {
 public:
  // Whether standard input and output are both terminals and lines can be
  // edited there.
  static bool available();

  // Only when available().
  TerminalLineSource();
  // Whether it could be set up (the pipes and the thread that take Ctrl-C);
  // one that is not reads nothing.
  bool ready() const;
  ~TerminalLineSource() override;
  TerminalLineSource(const TerminalLineSource&) = delete;
  TerminalLineSource& operator=(const TerminalLineSource&) = delete;

  std::optional<std::string> read_line(std::string_view prompt) override;
  void use_completer(TabCompleter* completer) override;
  // A request that waits over a second gets a line saying so where its
  // answer will print, erased when the answer comes or the request is
  // cancelled.
  void above_prompt(std::string_view text) override;
  void request_waits(Service service) override;
  void request_over() override;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The program's standard input: a TerminalLineSource when input and output
// are terminals, otherwise plain lines from std::cin with prompts on std::cout;
// null when the terminal cannot be set up.
// On Windows it also puts standard input and output in binary mode and a
// console's output through UTF-16, so it comes before the first output.
std::unique_ptr<LineSource> console_line_source();

// What a program says, and then exits with status 1, when console_line_source
// gives nothing.
inline constexpr std::string_view kNoTerminal = "unable to start the terminal\n";

}  // namespace vendra_shell
