#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vendra_shell {

class TabCompleter;

// Whom a request waits for, as a console names it while the wait lasts.
enum class Service { kPlanner, kBooking };

// Where command lines come from. The one seam between the shell and the
// terminal: a line editor replaces the plain stream reader, nothing else.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Shows the prompt, then reads one line without its line feed; nothing at
  // the end of input (or when input can no longer be read).
  virtual std::optional<std::string> read_line(std::string_view prompt) = 0;
  // What Tab uses while the shell runs (nothing: no completion); the shell
  // sets it at start-up and takes it back before it ends.
  virtual void use_completer(TabCompleter* /*completer*/) {}
  // The text the shell printed right before the next prompt (the search
  // line, or nothing), for a console that draws the prompt again.
  virtual void above_prompt(std::string_view /*text*/) {}
  // A request to `service` is out and the shell waits for its answer until
  // request_over(); nothing is printed between the two. A console may show
  // meanwhile that it waits; a stream shows nothing.
  virtual void request_waits(Service /*service*/) {}
  virtual void request_over() {}
};

// Plain lines from a stream; the prompt is written to `out` and flushed.
class StreamLineSource : public LineSource {
 public:
  StreamLineSource(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
  std::optional<std::string> read_line(std::string_view prompt) override;

 private:
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace vendra_shell
