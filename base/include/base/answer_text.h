#pragma once

#include <string>
#include <string_view>

namespace base {

// An answer's body as UTF-8 text: the charset parameter of `content_type`
// taken as a WHATWG encoding label (UTF-8 when missing or unknown), a leading
// byte-order mark winning over it and dropped, malformed sequences as U+FFFD.
// Never fails.
std::string answer_text(std::string_view body, std::string_view content_type);

}  // namespace base
