#pragma once

#include <span>
#include <string_view>

namespace base {

// How the bytes of one encoding turn into text.
enum class DecoderKind {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kSingleByte,  // ASCII below 0x80, the upper half from the encoding's index
  kGb18030,     // gb18030 and GBK
  kBig5,
  kEucJp,
  kIso2022Jp,
  kShiftJis,
  kEucKr,
  kUserDefined,  // ASCII below 0x80, U+F780 onwards above
  kReplacement,  // any input at all is one U+FFFD
};

struct Encoding {
  std::string_view name;  // as the standard names it, which names its index too
  DecoderKind kind;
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
