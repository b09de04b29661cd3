#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace base {

// Where a debug rendering goes: a string that holds it whole, or a stream
// that gets it in pieces as they are made, so that a long rendering is never
// held whole first. The renderer appends, calls piece_done() between the
// parts of what it renders, and flush() at the end.
//
// A long rendering is millions of short pieces: each is copied in place at a
// cursor, with no call and no size bookkeeping of a std::string per piece.
// While the sink lives, the string is its room; it holds just the rendering
// again once the sink is gone.
class DebugSink {
 public:
  explicit DebugSink(std::string& text) : text_(text) { take_room(0); }
  // `buffer` holds what is not written yet.
  DebugSink(std::string& buffer, std::ostream& stream) : text_(buffer), stream_(&stream) {
    // A piece is written once it reaches kPieceBytes: room for two never
    // has to grow for the part that passes it.
    take_room(2 * kPieceBytes);
  }
  DebugSink(const DebugSink&) = delete;
  DebugSink& operator=(const DebugSink&) = delete;
  ~DebugSink() { text_.resize(size()); }

  void append(std::string_view piece) {
    if (piece.size() > static_cast<std::size_t>(end_ - next_)) make_room(piece.size());
    std::memcpy(next_, piece.data(), piece.size());
    next_ += piece.size();
  }
  void append(char c) {
    if (next_ == end_) make_room(1);
    *next_++ = c;
  }
  // Room for `bytes` written directly, up to the end returned to commit().
  char* room(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(end_ - next_)) make_room(bytes);
    return next_;
  }
  void commit(char* end) { next_ = end; }
  // A text in double quotes, escaped as append_debug_text does.
  void append_quoted(std::string_view text);

  void piece_done() {
    if (stream_ != nullptr && size() >= kPieceBytes) flush();
  }
  // Writes what is made so far to the stream, if there is one.
  void flush();

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

  std::size_t size() const { return static_cast<std::size_t>(next_ - text_.data()); }
  // The whole string becomes room, with `more` bytes at least past what it
  // holds now.
  void take_room(std::size_t more);
  void make_room(std::size_t more);

  std::string& text_;
  std::ostream* stream_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// Appends the one-line debug form of a UTF-8 text: in double quotes, with
// \" \\ \n \r \t \0 escaped, and \u{hex} for characters that cannot be printed
// and for combining marks.
void append_debug_text(std::string& out, std::string_view text);
std::string debug_text(std::string_view text);

}  // namespace base
