#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The value of the charset parameter of a Content-Type header, parsed as a
// MIME type the way the WHATWG MIME Sniffing Standard does: parameter names
// without regard to case, quoted values unquoted, the first of repeated
// parameters counting. Nothing when the header is not a valid MIME type or
// has no usable charset parameter.
std::optional<std::string> content_type_charset(std::string_view content_type);

}  // namespace base
