#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace base {

// The bytes a decoder reads: a piece of the body, in front of which the
// decoder may put back bytes it has read, to be read again first.
class ByteQueue {
 public:
  explicit ByteQueue(std::string_view piece)
      : next_(reinterpret_cast<const unsigned char*>(piece.data())), end_(next_ + piece.size()) {}

  bool empty() const { return restored_count_ == 0 && next_ == end_; }

  unsigned char read() {
    if (restored_count_ > 0) return restored_[--restored_count_];
    return *next_++;
  }

  // Puts bytes back, to be read again in the order given.
  void restore(unsigned char byte) { restored_[restored_count_++] = byte; }
  void restore(unsigned char first, unsigned char second) {
    restore(second);
    restore(first);
  }
  void restore(unsigned char first, unsigned char second, unsigned char third) {
    restore(third);
    restore(first, second);
  }

  // The rest of the piece, for reading a run of bytes at once; empty while
  // bytes put back wait to be read.
  const unsigned char* run_begin() const { return next_; }
  const unsigned char* run_end() const { return restored_count_ == 0 ? end_ : next_; }
  void skip_to(const unsigned char* p) { next_ = p; }

 private:
  const unsigned char* next_;
  const unsigned char* end_;
  // At most three bytes are ever put back at once, and all are read before
  // any more are.
  std::array<unsigned char, 4> restored_{};
  std::size_t restored_count_ = 0;
};

// Writes the UTF-8 form of a code point at `p`; returns where it ends.
inline char* encode_utf8(char* p, char32_t code_point) {
  if (code_point < 0x80) {
    p[0] = static_cast<char>(code_point);
    return p + 1;
  }
  if (code_point < 0x800) {
    p[0] = static_cast<char>(0xC0 | (code_point >> 6));
    p[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return p + 2;
  }
  if (code_point < 0x10000) {
    p[0] = static_cast<char>(0xE0 | (code_point >> 12));
    p[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return p + 3;
  }
  p[0] = static_cast<char>(0xF0 | (code_point >> 18));
  p[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return p + 4;
}

// The text a decoder writes, appended to a string. The string is kept larger
// than the text while the decoder writes and cut to it at the end, so that
// writing a character is a store and rarely a check of the room.
class Utf8Writer {
 public:
  Utf8Writer(std::string& out, std::size_t expected) : out_(out), size_(out.size()) {
    out_.resize(size_ + expected + kMaxCharacter);
  }
  ~Utf8Writer() { out_.resize(size_); }
  Utf8Writer(const Utf8Writer&) = delete;
  Utf8Writer& operator=(const Utf8Writer&) = delete;

  // Room for `bytes` more bytes of text.
  void reserve(std::size_t bytes) {
    if (out_.size() - size_ < bytes) out_.resize(std::max(out_.size() * 2, size_ + bytes));
  }
  char* cursor() { return out_.data() + size_; }
  void advance(std::size_t bytes) { size_ += bytes; }

  void put_ascii(unsigned char byte) {
    reserve(1);
    out_[size_++] = static_cast<char>(byte);
  }

  void put(char32_t code_point) {
    reserve(kMaxCharacter);
    size_ = static_cast<std::size_t>(encode_utf8(cursor(), code_point) - out_.data());
  }

  void error() { put(kReplacementCharacter); }

 private:
  static constexpr std::size_t kMaxCharacter = 4;
  std::string& out_;
  std::size_t size_;
};

inline std::uint64_t load_word(const unsigned char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Copies the run of ASCII bytes at the front of the queue as it stands, eight
// bytes at a time: markup is ASCII in every encoding that keeps ASCII.
inline void copy_ascii_run(ByteQueue& queue, Utf8Writer& out) {
  const unsigned char* p = queue.run_begin();
  const unsigned char* const end = queue.run_end();
  const unsigned char* const begin = p;
  while (end - p >= 8 && (load_word(p) & kHighBits) == 0) p += 8;
  while (p < end && *p < 0x80) ++p;
  if (p == begin) return;
  const auto length = static_cast<std::size_t>(p - begin);
  out.reserve(length);
  std::memcpy(out.cursor(), begin, length);
  out.advance(length);
  queue.skip_to(p);
}

// Bytes decoded between two checks of the room left for the text.
inline constexpr std::size_t kBlock = 4096;

// The fast lane of a two-byte decoder in its initial state: ASCII, and pairs
// that are one character (Decoder::pair_code_point not 0), decoded straight
// from the piece. It stops at anything else, which the decoder's own steps
// then take, error paths and all.
template <class Decoder>
void decode_pairs(ByteQueue& queue, Utf8Writer& out) {
  const unsigned char* p = queue.run_begin();
  const unsigned char* const end = queue.run_end();
  bool stopped = false;
  while (p < end && !stopped) {
    const unsigned char* const block_end = p + std::min<std::size_t>(end - p, kBlock);
    // Two bytes make at most four of text (a character beyond the BMP); the
    // last pair may reach past the block.
    out.reserve(2 * static_cast<std::size_t>(block_end - p) + 8);
    char* const begin = out.cursor();
    char* o = begin;
    while (p < block_end) {
      if (block_end - p >= 8) {
        const std::uint64_t word = load_word(p);
        if ((word & kHighBits) == 0) {
          std::memcpy(o, &word, sizeof word);
          o += 8;
          p += 8;
          continue;
        }
      }
      if (*p < 0x80) {
        *o++ = static_cast<char>(*p++);
        continue;
      }
      const char32_t code_point = end - p >= 2 ? Decoder::pair_code_point(p[0], p[1]) : 0;
      if (code_point == 0) {
        stopped = true;
        break;
      }
      o = encode_utf8(o, code_point);
      p += 2;
    }
    out.advance(static_cast<std::size_t>(o - begin));
  }
  queue.skip_to(p);
}

// Runs a decoder over one piece of the bytes, the way the Encoding Standard
// runs a decoder's handler: byte by byte, bytes put back read again first,
// and at the end of the last piece the handler called until it is finished
// (each time it is not, it reports an error or has put bytes back).
//
// A Decoder has step(byte, queue, out), finish(queue, out) -> true when
// finished, and, when kAsciiWhenIdle, idle(): in that state an ASCII byte is
// itself and changes nothing. A two-byte decoder's pair_code_point(leading,
// trailing) gives the fast lane above.
template <class Decoder>
void run_decoder(Decoder& decoder, std::string_view piece, bool last, std::string& text) {
  // Two-byte characters mostly become three bytes of UTF-8.
  Utf8Writer out(text, piece.size() + piece.size() / 2);
  ByteQueue queue(piece);
  while (true) {
    if constexpr (requires { Decoder::pair_code_point(0, 0); }) {
      if (decoder.idle()) decode_pairs<Decoder>(queue, out);
    } else if constexpr (Decoder::kAsciiWhenIdle) {
      if (decoder.idle()) copy_ascii_run(queue, out);
    }
    if (!queue.empty()) {
      decoder.step(queue.read(), queue, out);
    } else if (!last || decoder.finish(queue, out)) {
      return;
    }
  }
}

// An invalid byte after a leading byte: an ASCII byte is read again as
// itself, any other is part of the error.
inline void reject_trail(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (byte < 0x80) queue.restore(byte);
  out.error();
}

// A pair's character, or the error of two bytes that are none.
inline void put_pair(char32_t code_point, unsigned char trailing, ByteQueue& queue,
                     Utf8Writer& out) {
  if (code_point != 0) {
    out.put(code_point);
  } else {
    reject_trail(trailing, queue, out);
  }
}

// The end of the bytes for a decoder whose only state is a leading byte.
inline bool finish_after_leading(unsigned char& leading, Utf8Writer& out) {
  if (leading == 0) return true;
  leading = 0;
  out.error();
  return false;
}

}  // namespace base
