#include "text_position.h"

#include <cstdint>
#include <cstring>

namespace vendra::xml {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

#if defined(__GNUC__)
// Sixteen bytes at a time, in the compiler's portable vectors: each lane
// counts up to 255 before the lanes are summed.
using Lanes = unsigned char __attribute__((vector_size(16)));

Lanes load_lanes(const char* p) {
  Lanes lanes;
  std::memcpy(&lanes, p, sizeof lanes);
  return lanes;
}

std::size_t sum(Lanes counts) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < sizeof counts; ++i) total += counts[i];
  return total;
}

// How many bytes from `p` to `end` `Select` marks, with -1 in a lane.
template <class Select>
std::size_t count_lanes(const char* p, const char* end, Select select, std::size_t& done) {
  std::size_t total = 0;
  const char* const start = p;
  while (end - p >= 16) {
    Lanes counts{};
    for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) counts -= select(load_lanes(p));
    total += sum(counts);
  }
  done = static_cast<std::size_t>(p - start);
  return total;
}

std::size_t count_lf(const char* p, const char* end) {
  std::size_t done = 0;
  std::size_t count = count_lanes(
      p, end, [](Lanes lanes) { return reinterpret_cast<Lanes>(lanes == '\n'); }, done);
  for (p += done; p < end; ++p) count += *p == '\n';
  return count;
}

std::size_t count_characters(const char* p, const char* end) {
  const auto size = static_cast<std::size_t>(end - p);
  std::size_t done = 0;
  std::size_t continuations = count_lanes(
      p, end, [](Lanes lanes) { return reinterpret_cast<Lanes>((lanes & 0xC0) == 0x80); }, done);
  for (p += done; p < end; ++p) continuations += is_continuation(*p);
  return size - continuations;
}

#else
// Eight bytes at a time where the compiler has no portable vectors.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes of `word` equal to `byte`, as their high bits.
std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// UTF-8 continuation bytes (10xxxxxx), as their high bits.
std::uint64_t continuation_bytes(std::uint64_t word) { return word & ~(word << 1) & kHighBits; }

// How many bytes of `marks`, each 0x80 or 0, are set; no popcount, which
// not every target has as an instruction.
std::size_t count_marks(std::uint64_t marks) { return ((marks >> 7) * kOnes) >> 56; }

std::size_t count_lf(const char* p, const char* end) {
  std::size_t count = 0;
  for (; end - p >= 8; p += 8) count += count_marks(bytes_equal(load(p), '\n'));
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

std::size_t count_characters(const char* p, const char* end) {
  const auto size = static_cast<std::size_t>(end - p);
  std::size_t continuations = 0;
  for (; end - p >= 8; p += 8) continuations += count_marks(continuation_bytes(load(p)));
  for (; p < end; ++p) continuations += is_continuation(*p);
  return size - continuations;
}
#endif

}  // namespace

void TextPosition::advance(const char* begin, const char* end) {
  if (begin == end) return;
  if (after_cr_) {
    after_cr_ = false;
    if (*begin == '\n') ++begin;
  }
  const auto size = static_cast<std::size_t>(end - begin);
  if (std::memchr(begin, '\r', size) != nullptr) return advance_slowly(begin, end);
  const std::size_t lines = count_lf(begin, end);
  if (lines == 0) {
    characters_ += count_characters(begin, end);
    return;
  }
  line_ += lines;
  const char* last = end;
  while (last[-1] != '\n') --last;
  characters_ = count_characters(last, end);
}

void TextPosition::advance_slowly(const char* begin, const char* end) {
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n' || *p == '\r') {
      ++line_;
      characters_ = 0;
      if (*p == '\r') {
        if (p + 1 == end) {
          after_cr_ = true;
        } else if (p[1] == '\n') {
          ++p;
        }
      }
    } else if (!is_continuation(*p)) {
      ++characters_;
    }
  }
}

}  // namespace vendra::xml
