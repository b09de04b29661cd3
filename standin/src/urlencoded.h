#pragma once

#include <string_view>

#include "standin/server.h"

namespace standin {

// application/x-www-form-urlencoded: pairs split at "&" and the first "=",
// "+" read as a space and %XX as one byte; empty pieces are skipped.
Pairs decode_urlencoded(std::string_view text);

}  // namespace standin
