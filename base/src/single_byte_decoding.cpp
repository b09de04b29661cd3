#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "base/answer_text.h"
#include "base/utf8.h"
#include "text_decoding.h"

namespace base {
namespace {

// The UTF-8 form of one byte from 0x80 up (at most three bytes), padded so
// that it can be copied as one four-byte word.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  unsigned char length = 0;
};

using HighHalf = std::array<Utf8Bytes, 128>;

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// What the ICU converter makes of each single byte, U+FFFD where it has no
// character for it.
std::array<char32_t, 128> high_half_from_icu(const char* converter_name) {
  std::array<char32_t, 128> code_points;
  code_points.fill(kReplacementCharacter);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(converter_name, &status));
  if (U_FAILURE(status)) return code_points;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    UChar unit = 0;
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    const int32_t length = ucnv_toUChars(converter.get(), &unit, 1, &byte, 1, &status);
    if (U_SUCCESS(status) && length == 1) code_points[i] = unit;
  }
  return code_points;
}

HighHalf build_high_half(const Encoding& encoding) {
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

  HighHalf table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::string utf8;
    append_utf8(utf8, code_points[i]);
    std::memcpy(table[i].bytes.data(), utf8.data(), utf8.size());
    table[i].length = static_cast<unsigned char>(utf8.size());
  }
  return table;
}

// Built once, for every encoding at the same time, on first use.
const HighHalf& high_half(const Encoding& encoding) {
  static const std::vector<HighHalf> tables = [] {
    std::vector<HighHalf> all;
    for (const Encoding& each : all_encodings()) {
      const bool table_driven =
          each.kind == DecoderKind::kSingleByte || each.kind == DecoderKind::kUserDefined;
      all.push_back(table_driven ? build_high_half(each) : HighHalf{});
    }
    return all;
  }();
  return tables[static_cast<std::size_t>(&encoding - all_encodings().data())];
}

}  // namespace

std::string decode_single_byte(const Encoding& encoding, std::string_view bytes) {
  const HighHalf& table = high_half(encoding);
  std::size_t size = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    size += byte < 0x80 ? 1 : table[byte - 0x80].length;
  }
  // Room for the padding of the last character's word, and the slack that
  // answer texts keep past their end.
  std::string out;
  out.reserve(size + kTextSlack);
  out.resize(size + 3);
  char* next = out.data();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      *next++ = c;
    } else {
      const Utf8Bytes& entry = table[byte - 0x80];
      std::memcpy(next, entry.bytes.data(), entry.bytes.size());
      next += entry.length;
    }
  }
  out.resize(size);
  return out;
}

}  // namespace base
