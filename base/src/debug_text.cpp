#include "base/debug_text.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "base/utf8.h"
#include "text/unicode_properties.h"

namespace base {
namespace {

// Characters shown as \u{...}: those that print as nothing or as something
// other than themselves, and combining marks, which would attach to the
// quote or the character before them.
bool needs_code_point_escape(char32_t code_point) {
  switch (general_category(code_point)) {
    case GeneralCategory::kCc:
    case GeneralCategory::kCf:
    case GeneralCategory::kCs:
    case GeneralCategory::kCo:
    case GeneralCategory::kCn:
    case GeneralCategory::kZl:
    case GeneralCategory::kZp:
      return true;
    case GeneralCategory::kZs:
      return code_point != U' ';
    default:
      return is_grapheme_extend(code_point);
  }
}

char* write_code_point_escape(char* out, char32_t code_point) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  *out++ = '{';
  int shift = 20;
  while (shift > 0 && (code_point >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) *out++ = kHex[(code_point >> shift) & 0xF];
  *out++ = '}';
  return out;
}

char* write_pair(char* out, char second) {
  *out++ = '\\';
  *out++ = second;
  return out;
}

char* write_ascii(char* out, char c) {
  switch (c) {
    case '"':
      return write_pair(out, '"');
    case '\\':
      return write_pair(out, '\\');
    case '\n':
      return write_pair(out, 'n');
    case '\r':
      return write_pair(out, 'r');
    case '\t':
      return write_pair(out, 't');
    case '\0':
      return write_pair(out, '0');
    default:
      if (c < 0x20 || c == 0x7F) return write_code_point_escape(out, static_cast<char32_t>(c));
      *out++ = c;
      return out;
  }
}

// The most a byte of text can take in its debug form: "\u{1f}" for a control
// character. Longer sequences take less per byte.
constexpr std::size_t kMostPerByte = 6;
// A long text is escaped this many bytes at a time, so that the room it asks
// for stays small whatever its length.
constexpr std::size_t kQuotedSlice = 4096;

struct Slice {
  char* out;         // past what was written
  std::size_t next;  // the first byte of `text` not written
};

// Writes the debug form of the characters of `text` from `from` on that
// start before `until`, at `out`. The last of them may reach three bytes
// past `until`, so `out` has room for kMostPerByte * (until - from + 3).
Slice write_slice(char* out, std::string_view text, std::size_t from, std::size_t until) {
  std::size_t i = from;
  while (i < until) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out = write_ascii(out, text[i]);
      ++i;
      continue;
    }
    const Utf8Char c = next_utf8_char(text.substr(i));
    if (needs_code_point_escape(c.code_point)) {
      out = write_code_point_escape(out, c.code_point);
    } else if (c.code_point == U'\uFFFD') {
      // A malformed sequence reads as U+FFFD, which prints as itself.
      constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
      out = std::copy(kReplacement.begin(), kReplacement.end(), out);
    } else {
      // Well-formed, so the character's own bytes.
      std::memcpy(out, text.data() + i, c.length);
      out += c.length;
    }
    i += c.length;
  }
  return {out, i};
}

// Escapes `text` a slice at a time: room(n) gives n bytes to write at, and
// done(end) keeps what was written, up to `end`.
template <class Room, class Done>
void write_slices(std::string_view text, Room room, Done done) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t until = std::min(text.size(), i + kQuotedSlice);
    const Slice written = write_slice(room(kMostPerByte * (until - i + 3)), text, i, until);
    done(written.out);
    i = written.next;
  }
}

}  // namespace

// Room is taken for one slice at a time at the string's end, so that a call
// costs what its text does, however long the string already is.
void append_debug_text(std::string& out, std::string_view text) {
  out.push_back('"');
  write_slices(
      text,
      [&](std::size_t bytes) {
        const std::size_t used = out.size();
        out.resize(used + bytes);
        return out.data() + used;
      },
      [&](const char* end) { out.resize(static_cast<std::size_t>(end - out.data())); });
  out.push_back('"');
}

void DebugSink::append_quoted(std::string_view text) {
  append('"');
  write_slices(
      text, [this](std::size_t bytes) { return room(bytes); },
      [this](char* end) {
        commit(end);
        piece_done();
      });
  append('"');
}

void DebugSink::take_room(std::size_t more) {
  const std::size_t used = text_.size();
  text_.resize(std::max(text_.capacity(), used + more));
  next_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

void DebugSink::make_room(std::size_t more) {
  const std::size_t used = size();
  // Doubling, as a string grows.
  text_.resize(std::max(used + more, 2 * text_.size()));
  next_ = text_.data() + used;
  end_ = text_.data() + text_.size();
}

void DebugSink::flush() {
  if (stream_ == nullptr || next_ == text_.data()) return;
  stream_->write(text_.data(), static_cast<std::streamsize>(size()));
  next_ = text_.data();
}

std::string debug_text(std::string_view text) {
  std::string out;
  append_debug_text(out, text);
  return out;
}

}  // namespace base
