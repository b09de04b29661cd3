#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One character read from the start of a UTF-8 text. A malformed sequence
// reads as U+FFFD and spans its maximal subpart (at least one byte), the way
// the Unicode Standard recommends and the WHATWG decoder does.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};

// `bytes` must not be empty.
Utf8Char next_utf8_char(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

// True when `bytes` is well-formed UTF-8 (no surrogates, nothing above
// U+10FFFF, no overlong or truncated sequences).
bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8 text, every malformed sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

class Utf8Decoder;

// UTF-8 that arrives in pieces of any size, down to a byte at a time (a
// terminal's keys), decoded as the WHATWG decoder does: a character's text
// comes out with the piece that ends it, and a byte that does not continue a
// character ends it as U+FFFD and starts the next, so no byte after a
// malformed one is lost with it.
class Utf8StreamDecoder {
 public:
  Utf8StreamDecoder();
  ~Utf8StreamDecoder();
  Utf8StreamDecoder(Utf8StreamDecoder&&) noexcept;
  Utf8StreamDecoder& operator=(Utf8StreamDecoder&&) noexcept;

  // Appends the text of the next piece to `out`; `last` marks the end of the
  // bytes (a character left unfinished then becomes U+FFFD); the bytes after
  // it are read as new ones.
  void decode(std::string_view piece, bool last, std::string& out);

 private:
  std::unique_ptr<Utf8Decoder> decoder_;
};

}  // namespace base
