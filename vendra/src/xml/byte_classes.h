#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vendra::xml {

// For each byte, whether a scan of a stretch of text must stop at it: for
// a look at the byte, or because the text ends or changes there. Every
// byte from 0x80 stops a scan, for the whole character to be checked.
using ByteClass = std::array<bool, 256>;

constexpr ByteClass make_byte_class(const char* stops, bool stop_at_tab_and_lf) {
  ByteClass table{};
  for (int b = 0; b < 0x20; ++b) table[b] = stop_at_tab_and_lf || (b != '\t' && b != '\n');
  for (int b = 0x80; b < 0x100; ++b) table[b] = true;
  for (const char* s = stops; *s != '\0'; ++s) table[static_cast<unsigned char>(*s)] = true;
  return table;
}

// Character data: the end of the text, references, line ends and "]]>".
inline constexpr ByteClass kTextStops = make_byte_class("<&]\r", false);
// An attribute value: its quotes, '<', references and the white space that
// becomes a space.
inline constexpr ByteClass kValueStops = make_byte_class("<&\"'", true);
// A comment's body: the dashes of "--".
inline constexpr ByteClass kCommentStops = make_byte_class("-", false);
// A CDATA section's body: "]]>" and line ends.
inline constexpr ByteClass kCdataStops = make_byte_class("]\r", false);
// A processing instruction's data: "?>" and line ends.
inline constexpr ByteClass kPiStops = make_byte_class("?\r", false);

// The first byte from `p` on at which a scan stops, or `end`.
inline const char* skip_to_stop(const char* p, const char* end, const ByteClass& stops) {
  const auto stops_at = [&](const char* q) { return stops[static_cast<unsigned char>(*q)]; };
  for (; end - p >= 4; p += 4) {
    if (stops_at(p)) return p;
    if (stops_at(p + 1)) return p + 1;
    if (stops_at(p + 2)) return p + 2;
    if (stops_at(p + 3)) return p + 3;
  }
  while (p < end && !stops_at(p)) ++p;
  return p;
}

}  // namespace vendra::xml

namespace vendra::xml::swar {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// High bits marking bytes of `word` equal to `byte`; exact up to the first
// one in text order, which is all the scans below look at.
constexpr std::uint64_t equal(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return (x - kOnes) & ~x & kHigh;
}

// Bytes below 0x20, and from 0x80.
constexpr std::uint64_t control_or_high(std::uint64_t word) {
  return ((word - kOnes * 0x20) & ~word & kHigh) | (word & kHigh);
}

// The index of the first marked byte in text order.
inline std::size_t first_marked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

}  // namespace vendra::xml::swar

namespace vendra::xml {

// As skip_to_stop, for an attribute value in `quote`: the first byte that
// ends it or needs a look (the other quote does not).
inline const char* skip_value(const char* p, const char* end, char quote) {
  const auto q = static_cast<unsigned char>(quote);
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = swar::load(p);
    const std::uint64_t marks =
        swar::control_or_high(w) | swar::equal(w, q) | swar::equal(w, '<') | swar::equal(w, '&');
    if (marks != 0) return p + swar::first_marked(marks);
  }
  while (p < end && !kValueStops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// As skip_to_stop for character data; a tab or LF stops it too, to be
// passed over by the caller.
inline const char* skip_text(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = swar::load(p);
    const std::uint64_t marks =
        swar::control_or_high(w) | swar::equal(w, '<') | swar::equal(w, '&') | swar::equal(w, ']');
    if (marks != 0) return p + swar::first_marked(marks);
  }
  while (p < end && !kTextStops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace vendra::xml
