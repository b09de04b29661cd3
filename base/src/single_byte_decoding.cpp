#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/answer_text.h"
#include "base/utf8.h"
#include "icu_library.h"
#include "text_decoding.h"

namespace base {
namespace {

// The UTF-8 form of one byte (at most three bytes).
struct Utf8Bytes {
  std::array<char, 3> bytes{};
  unsigned char length = 0;
};

// Every byte's UTF-8 form, ASCII included.
using ByteTable = std::array<Utf8Bytes, 256>;

struct ConverterCloser {
  void operator()(UConverter* converter) const { icu_library()->ucnv_close(converter); }
};

// What the ICU converter makes of each single byte, U+FFFD where it has no
// character for it.
std::array<char32_t, 128> high_half_from_icu(const char* converter_name) {
  std::array<char32_t, 128> code_points;
  code_points.fill(kReplacementCharacter);
  const IcuLibrary* icu = icu_library();
  if (icu == nullptr) return code_points;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(icu->ucnv_open(converter_name, &status));
  if (U_FAILURE(status)) return code_points;
  icu->ucnv_setToUCallBack(converter.get(), icu->UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                           &status);
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    UChar unit = 0;
    status = U_ZERO_ERROR;
    icu->ucnv_reset(converter.get());
    const int32_t length = icu->ucnv_toUChars(converter.get(), &unit, 1, &byte, 1, &status);
    if (U_SUCCESS(status) && length == 1) code_points[i] = unit;
  }
  return code_points;
}

ByteTable build_byte_table(const Encoding& encoding) {
  std::array<char32_t, 128> code_points;
  if (encoding.kind == DecoderKind::kUserDefined) {
    for (std::size_t i = 0; i < code_points.size(); ++i) {
      code_points[i] = static_cast<char32_t>(0xF780 + i);
    }
  } else {
    code_points = high_half_from_icu(encoding.icu_converter);
  }
  for (const ByteOverride& entry : encoding.overrides) {
    code_points[entry.byte - 0x80] = entry.code_point;
  }

  ByteTable table;
  for (std::size_t i = 0; i < 0x80; ++i) {
    table[i].bytes[0] = static_cast<char>(i);
    table[i].length = 1;
  }
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    std::string utf8;
    append_utf8(utf8, code_points[i]);
    std::memcpy(table[0x80 + i].bytes.data(), utf8.data(), utf8.size());
    table[0x80 + i].length = static_cast<unsigned char>(utf8.size());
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

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t word_at(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Where the run of ASCII bytes from `p` on ends, eight bytes at a time:
// answers are mostly ASCII, with a letter from the upper half here and there.
const char* ascii_run_end(const char* p, const char* end) {
  while (end - p >= 8 && (word_at(p) & kHighBits) == 0) p += 8;
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

}  // namespace

std::string decode_single_byte(const Encoding& encoding, std::string_view bytes) {
  const ByteTable& table = byte_table(encoding);
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();

  // The size first, so that the text is allocated once, with the slack that
  // answer texts keep past their end.
  std::size_t size = 0;
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    if ((word_at(p) & kHighBits) == 0) {
      size += 8;
      continue;
    }
    for (int i = 0; i < 8; ++i) size += table[static_cast<unsigned char>(p[i])].length;
  }
  for (; p < end; ++p) size += table[static_cast<unsigned char>(*p)].length;
  std::string out;
  out.reserve(size + kTextSlack);

  // Runs of ASCII are copied as they stand; every other byte is looked up.
  p = begin;
  while (p < end) {
    const char* run_end = ascii_run_end(p, end);
    out.append(p, static_cast<std::size_t>(run_end - p));
    for (p = run_end; p < end && static_cast<unsigned char>(*p) >= 0x80; ++p) {
      const Utf8Bytes& entry = table[static_cast<unsigned char>(*p)];
      out.append(entry.bytes.data(), entry.length);
    }
  }
  return out;
}

}  // namespace base
