#pragma once

#include <span>
#include <string_view>

namespace base {

// How the bytes of one encoding turn into text.
enum class DecoderKind {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kSingleByte,   // ASCII below 0x80, the upper half from an ICU converter
  kMultiByte,    // an ICU converter end to end
  kUserDefined,  // ASCII below 0x80, U+F780 onwards above
  kReplacement,  // any input at all is one U+FFFD
};

// A byte that the standard decodes differently from the ICU converter:
// U+FFFD marks a byte the standard treats as an error. For a multi-byte
// encoding it applies where the converter rejects that byte on its own.
struct ByteOverride {
  unsigned char byte;
  char32_t code_point;
};

struct Encoding {
  std::string_view name;
  DecoderKind kind;
  const char* icu_converter;  // nullptr for the encodings decoded here alone
  std::span<const ByteOverride> overrides;
  std::string_view labels;  // separated by single spaces, lower case
};

// Every encoding of the WHATWG Encoding Standard.
std::span<const Encoding> all_encodings();

// The encoding that `label` names, compared without regard to ASCII case and
// with surrounding ASCII white space ignored; nullptr when it names none.
const Encoding* find_encoding(std::string_view label);

const Encoding& utf8_encoding();
const Encoding& utf16le_encoding();
const Encoding& utf16be_encoding();

}  // namespace base
