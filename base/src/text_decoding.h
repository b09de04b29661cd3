#pragma once

#include <string>
#include <string_view>

#include "encoding_labels.h"

namespace base {

// `bytes` in `encoding` as UTF-8 text; malformed sequences become U+FFFD.
// No byte-order mark is looked for here. Never fails.
std::string decode_text(const Encoding& encoding, std::string_view bytes);

// A single-byte encoding (or x-user-defined) through its table of the 256 bytes.
std::string decode_single_byte(const Encoding& encoding, std::string_view bytes);

// An encoding with an ICU converter, decoded by it.
std::string decode_with_icu(const Encoding& encoding, std::string_view bytes);

}  // namespace base
