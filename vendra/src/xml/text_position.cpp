#include "text_position.h"

#include <cstring>

namespace vendra::xml {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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
