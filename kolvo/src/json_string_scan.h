#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kolvo {

// The first double quote or backslash from `p` on. The text is padded and
// holds one of them ahead, so it is read a word at a time.
inline const char* find_quote_or_backslash(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (;; p += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t quotes = word ^ (kOnes * '"');
      const std::uint64_t backslashes = word ^ (kOnes * '\\');
      // A high bit for each zero byte; wrong ones only after a true one.
      const std::uint64_t found =
          ((quotes - kOnes) & ~quotes & kHighs) | ((backslashes - kOnes) & ~backslashes & kHighs);
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  while (*p != '"' && *p != '\\') ++p;
  return p;
}

// The closing quote of the string whose text starts at `p`, past any escape.
// The indexing pass has checked that the string is closed.
inline const char* closing_quote(const char* p) {
  for (p = find_quote_or_backslash(p); *p == '\\'; p = find_quote_or_backslash(p + 2)) {
  }
  return p;
}

}  // namespace kolvo
