#include "encoding_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "decode_text.h"
#include "encoding_lookup.h"

// Every pointer of every index, turned into its bytes and decoded, gives the
// code point the generated table holds for it; a pointer without one gives
// U+FFFD (and an ASCII byte after it stands as itself).

namespace base {
namespace {

using namespace encoding_index;

std::string utf8(char32_t code_point) {
  std::string text;
  append_utf8(text, code_point);
  return text;
}

char32_t table_at(const char16_t* table, std::uint32_t first, std::uint32_t size,
                  std::uint32_t pointer) {
  return pointer >= first && pointer - first < size ? table[pointer - first] : 0;
}

// The text a two-byte sequence whose pointer has `code_point` (0: none)
// decodes to: where the pointer has none, an ASCII second byte is read again,
// except in ISO-2022-JP's two-byte state, where every byte is half a pair.
std::string expected_text(char32_t code_point, unsigned char second, bool iso_2022_jp) {
  if (code_point != 0) return utf8(code_point);
  const bool read_again = second < 0x80 && !iso_2022_jp;
  return utf8(kReplacementCharacter) +
         (read_again ? std::string(1, static_cast<char>(second)) : "");
}

struct TwoByteIndex {
  const char* label;
  std::uint32_t pointers;
  // The bytes of a pointer and the code point the table gives it.
  std::function<std::string(std::uint32_t)> bytes;
  std::function<char32_t(std::uint32_t)> code_point;
};

std::string pair(unsigned lead, unsigned trail) {
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(EncodingIndex, EveryPointerDecodesToItsCodePoint) {
  const TwoByteIndex indexes[] = {
      {"gb18030", 126 * 190,
       [](std::uint32_t p) {
         const unsigned trail = p % 190;
         return pair(0x81 + p / 190, trail + (trail < 0x3F ? 0x40 : 0x41));
       },
       [](std::uint32_t p) { return table_at(kGb18030, kGb18030First, kGb18030Size, p); }},
      {"big5", 126 * 157,
       [](std::uint32_t p) {
         const unsigned trail = p % 157;
         return pair(0x81 + p / 157, trail + (trail < 0x3F ? 0x40 : 0x62));
       },
       [](std::uint32_t p) -> char32_t {
         const char32_t low = table_at(kBig5, kBig5First, kBig5Size, p);
         if (low == 0) return 0;
         const std::uint32_t at = p - kBig5First;
         return low + (((kBig5Plane2[at / 32] >> (at % 32)) & 1) != 0 ? 0x20000 : 0);
       }},
      {"euc-jp", 94 * 94, [](std::uint32_t p) { return pair(0xA1 + p / 94, 0xA1 + p % 94); },
       [](std::uint32_t p) { return table_at(kJis0208, kJis0208First, kJis0208Size, p); }},
      {"euc-jp", 94 * 94,
       [](std::uint32_t p) {
         // Not "literal" + string: gcc 12 at -O3 (the Windows build) warns of an overlap there.
         return std::string("\x8F").append(pair(0xA1 + p / 94, 0xA1 + p % 94));
       },
       [](std::uint32_t p) { return table_at(kJis0212, kJis0212First, kJis0212Size, p); }},
      {"iso-2022-jp", 94 * 94,
       [](std::uint32_t p) { return "\x1B$B" + pair(0x21 + p / 94, 0x21 + p % 94); },
       [](std::uint32_t p) { return table_at(kJis0208, kJis0208First, kJis0208Size, p); }},
      {"shift_jis", 60 * 188,
       [](std::uint32_t p) {
         const unsigned lead = p / 188;
         const unsigned trail = p % 188;
         return pair(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
       },
       [](std::uint32_t p) -> char32_t {
         if (p >= 8836 && p <= 10715) return 0xE000 - 8836 + p;
         return table_at(kJis0208, kJis0208First, kJis0208Size, p);
       }},
      {"euc-kr", 126 * 190, [](std::uint32_t p) { return pair(0x81 + p / 190, 0x41 + p % 190); },
       [](std::uint32_t p) { return table_at(kEucKr, kEucKrFirst, kEucKrSize, p); }},
  };
  for (const TwoByteIndex& index : indexes) {
    const Encoding& encoding = *find_encoding(index.label);
    for (std::uint32_t p = 0; p < index.pointers; ++p) {
      const std::string bytes = index.bytes(p);
      const char32_t code_point = index.code_point(p);
      // Big5's four pointers of two code points are the decoder tests' part.
      if (encoding.kind == DecoderKind::kBig5 && (p == 1133 || p == 1135 || p == 1164 || p == 1166))
        continue;
      const auto second = static_cast<unsigned char>(bytes.back());
      ASSERT_EQ(decode_text(encoding, bytes),
                expected_text(code_point, second, encoding.kind == DecoderKind::kIso2022Jp))
          << index.label << ", pointer " << p;
    }
  }
}

// The four-byte gb18030 sequences of the BMP, every one, and the ranges beyond
// it at their edges; pointer 7457 is the one exception to the ranges.
TEST(EncodingIndex, EveryGb18030FourBytePointerDecodesToItsCodePoint) {
  const Encoding& encoding = *find_encoding("gb18030");
  const auto bytes = [](std::uint32_t p) {
    return std::string{static_cast<char>(0x81 + p / 12600), static_cast<char>(0x30 + p / 1260 % 10),
                       static_cast<char>(0x81 + p / 10 % 126), static_cast<char>(0x30 + p % 10)};
  };
  std::size_t range = 0;
  for (std::uint32_t p = 0; p <= 39419; ++p) {
    while (range + 1 < kGb18030RangesSize && kGb18030Ranges[range + 1].pointer <= p) ++range;
    const char32_t code_point =
        p == 7457 ? 0xE7C7 : kGb18030Ranges[range].code_point + p - kGb18030Ranges[range].pointer;
    ASSERT_EQ(decode_text(encoding, bytes(p)), utf8(code_point)) << "pointer " << p;
  }
  const struct {
    std::uint32_t pointer;
    std::string text;
  } edges[] = {
      {39420, "\uFFFD"},       {188999, "\uFFFD"},
      {189000, "\U00010000"},  {189000 + 0xFFFF, "\U0001FFFF"},
      {1237575, "\U0010FFFF"}, {1237576, "\uFFFD"},
  };
  for (const auto& edge : edges) {
    EXPECT_EQ(decode_text(encoding, bytes(edge.pointer)), edge.text) << "pointer " << edge.pointer;
  }
}

TEST(EncodingIndex, EverySingleByteDecodesToItsCodePoint) {
  for (const SingleByteIndex& index : kSingleByte) {
    const Encoding& encoding = *find_encoding(index.name);
    for (unsigned byte = 0; byte < 256; ++byte) {
      char32_t code_point = byte < 0x80 ? byte : index.code_points[byte - 0x80];
      if (byte >= 0x80 && code_point == 0) code_point = kReplacementCharacter;
      ASSERT_EQ(decode_text(encoding, std::string(1, static_cast<char>(byte))), utf8(code_point))
          << index.name << ", byte " << byte;
    }
  }
}

}  // namespace
}  // namespace base
