#pragma once

#include <ios>
#include <ostream>
#include <streambuf>

namespace vendra_shell {

// The shell's output, written straight through to the program's stream,
// knowing whether what it wrote last ends a line, so that a failure line can
// begin one of its own after a command's output cut short.
class TrackedOutput : private std::streambuf {
 public:
  explicit TrackedOutput(std::ostream& out);
  TrackedOutput(const TrackedOutput&) = delete;
  TrackedOutput& operator=(const TrackedOutput&) = delete;
  ~TrackedOutput() override = default;

  std::ostream& stream() { return stream_; }
  bool at_line_start() const { return at_line_start_; }
  // A command starts where the line the user typed ended.
  void start_line() { at_line_start_ = true; }

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

  std::streambuf* target_;
  std::ostream stream_;
  bool at_line_start_ = true;
};

}  // namespace vendra_shell
