#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace base {

// Where a debug rendering goes: a string that holds it whole, or a stream
// that gets it in pieces as they are made, so that a long rendering is never
// held whole first. The renderer appends to text() and calls piece_done()
// between the parts of what it renders, and flush() at the end.
class DebugSink {
 public:
  explicit DebugSink(std::string& text) : text_(text) {}
  // `buffer` holds what is not written yet.
  DebugSink(std::string& buffer, std::ostream& stream) : text_(buffer), stream_(&stream) {}
  DebugSink(const DebugSink&) = delete;
  DebugSink& operator=(const DebugSink&) = delete;

  std::string& text() { return text_; }
  void piece_done() {
    if (stream_ != nullptr && text_.size() >= kPieceBytes) flush();
  }
  // Writes what is made so far to the stream, if there is one.
  void flush();

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

  std::string& text_;
  std::ostream* stream_ = nullptr;
};

// Appends the one-line debug form of a UTF-8 text: in double quotes, with
// \" \\ \n \r \t \0 escaped, and \u{hex} for characters that cannot be printed
// and for combining marks.
void append_debug_text(std::string& out, std::string_view text);
std::string debug_text(std::string_view text);

}  // namespace base
