#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "byte_queue.h"
#include "decode_text.h"
#include "encoding_index.h"

namespace base {
namespace {

// Every byte's UTF-8 form (at most three bytes), ASCII included, padded to
// four so that each is written with one store.
struct ByteTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<unsigned char, 256> lengths{};
};

ByteTable build_byte_table(const Encoding& encoding) {
  std::array<char32_t, 128> code_points;
  code_points.fill(kReplacementCharacter);
  if (encoding.kind == DecoderKind::kUserDefined) {
    for (std::size_t i = 0; i < code_points.size(); ++i) {
      code_points[i] = static_cast<char32_t>(0xF780 + i);
    }
  } else {
    for (const encoding_index::SingleByteIndex& index : encoding_index::kSingleByte) {
      if (index.name != encoding.name) continue;
      for (std::size_t i = 0; i < code_points.size(); ++i) {
        if (index.code_points[i] != 0) code_points[i] = index.code_points[i];
      }
    }
  }
  ByteTable table;
  for (std::size_t i = 0; i < 256; ++i) {
    std::string utf8;
    append_utf8(utf8, i < 0x80 ? static_cast<char32_t>(i) : code_points[i - 0x80]);
    std::memcpy(table.bytes[i].data(), utf8.data(), utf8.size());
    table.lengths[i] = static_cast<unsigned char>(utf8.size());
  }
  return table;
}

// Built once, for every encoding at the same time, on first use.
const ByteTable& byte_table(const Encoding& encoding) {
  static const std::vector<ByteTable> tables = [] {
    std::vector<ByteTable> all;
    for (const Encoding& each : all_encodings()) {
      const bool table_driven =
          each.kind == DecoderKind::kSingleByte || each.kind == DecoderKind::kUserDefined;
      all.push_back(table_driven ? build_byte_table(each) : ByteTable{});
    }
    return all;
  }();
  return tables[static_cast<std::size_t>(&encoding - all_encodings().data())];
}

}  // namespace

void append_single_byte(const Encoding& encoding, std::string_view bytes, std::string& text) {
  const ByteTable& table = byte_table(encoding);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  Utf8Writer out(text, bytes.size() + bytes.size() / 8);
  while (p < end) {
    const unsigned char* const block_end = p + std::min<std::size_t>(end - p, kBlock);
    // Three bytes of text a byte at most, and room for the last one's store.
    out.reserve(3 * static_cast<std::size_t>(block_end - p) + 4);
    char* const begin = out.cursor();
    char* o = begin;
    // Answers are mostly ASCII, copied eight bytes at a time, with a letter
    // from the upper half here and there.
    while (block_end - p >= 8) {
      const std::uint64_t word = load_word(p);
      if ((word & kHighBits) == 0) {
        std::memcpy(o, &word, sizeof word);
        o += 8;
      } else {
        for (int i = 0; i < 8; ++i) {
          std::memcpy(o, table.bytes[p[i]].data(), 4);
          o += table.lengths[p[i]];
        }
      }
      p += 8;
    }
    for (; p < block_end; ++p) {
      std::memcpy(o, table.bytes[*p].data(), 4);
      o += table.lengths[*p];
    }
    out.advance(static_cast<std::size_t>(o - begin));
  }
}

}  // namespace base
