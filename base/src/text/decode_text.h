#pragma once

#include <string>
#include <string_view>

#include "encoding_lookup.h"

namespace base {

// `bytes` in `encoding` as UTF-8 text; malformed sequences become U+FFFD.
// No byte-order mark is looked for here. Never fails.
std::string decode_text(const Encoding& encoding, std::string_view bytes);

// Appends `bytes` in a single-byte encoding (or x-user-defined) as UTF-8 text.
void append_single_byte(const Encoding& encoding, std::string_view bytes, std::string& out);

}  // namespace base
