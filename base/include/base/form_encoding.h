#pragma once

#include <string>
#include <string_view>

#include "base/http_client.h"

namespace base {

// application/x-www-form-urlencoded, byte by byte: letters, digits and
// "*-._" stay, the space becomes "+", every other byte "%XX" (upper case).
std::string form_urlencode(std::string_view text);

// name=value pairs joined with "&", each side encoded as above.
std::string form_urlencode(const QueryPairs& pairs);

}  // namespace base
