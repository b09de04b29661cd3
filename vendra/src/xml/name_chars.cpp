/*
 * Decides which characters may start or continue a name: a table answers for ASCII, and sorted
 * lists of ranges answer for the rest.
 */
#include "name_chars.h"

namespace vendra::xml {
namespace {

// Both ends belong to the range.
struct Range {
  char32_t first;
  char32_t last;
};

constexpr Range kStartRanges[] = {
    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},
    {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};

constexpr Range kOtherRanges[] = {{0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};

template <std::size_t N>
bool in(const Range (&ranges)[N], char32_t c) {
  for (const Range& r : ranges) {
    // The ranges ascend, so the search can stop at the first that begins beyond c: 0xD7 is past
    // 0xD6 but below 0xD8, so it is in none. An unsorted list would give wrong answers.
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

constexpr std::array<std::uint8_t, 256> make_ascii_names() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = kNameStart;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = kNameStart;
  table['_'] = kNameStart;
  table[':'] = kNameStart;
  for (int c = '0'; c <= '9'; ++c) table[c] = kNameChar;
  table['-'] = kNameChar;
  table['.'] = kNameChar;
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256> kAsciiName = make_ascii_names();

bool is_name_start_char(char32_t c) {
  // The range lists start above ASCII, so these characters must be answered from the table.
  if (c < 0x80) return kAsciiName[c] == kNameStart;
  return in(kStartRanges, c);
}

bool is_name_char(char32_t c) {
  if (c < 0x80) return kAsciiName[c] != 0;
  // The other ranges lie between the start ranges; both lists are sorted.
  return in(kStartRanges, c) || in(kOtherRanges, c);
}

}  // namespace vendra::xml
