#pragma once

#include <cstddef>

namespace vendra::xml {

// Line and column of a place in a text that is passed over in order, as
// errors give them: a line ends at LF, at CR LF and at a lone CR (2.11);
// columns count characters, not bytes.
class TextPosition {
 public:
  // Moves past the bytes [begin, end).
  void advance(const char* begin, const char* end);
  std::size_t line() const { return line_; }
  // The column of the next character, from 1.
  std::size_t column() const { return characters_ + 1; }

 private:
  void advance_slowly(const char* begin, const char* end);

  std::size_t line_ = 1;
  // Characters since the line began.
  std::size_t characters_ = 0;
  // The last byte passed was a CR: an LF next belongs to the same line end.
  bool after_cr_ = false;
};

}  // namespace vendra::xml
