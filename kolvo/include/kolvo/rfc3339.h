#pragma once

#include <optional>
#include <string_view>

#include "kolvo/values.h"

namespace kolvo {

// An RFC 3339 date-time with a UTC offset, read leniently: white space
// between the parts, one-digit fields, short or signed years. Nothing but
// white space may follow the offset.
std::optional<DateTime> parse_rfc3339(std::string_view text);

}  // namespace kolvo
