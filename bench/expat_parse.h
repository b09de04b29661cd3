#pragma once

#include <string_view>

namespace bench {

// The whole text through a fresh expat parser whose handlers do nothing: the
// speed no decoder built on expat can pass.
bool expat_parse(std::string_view text);

}  // namespace bench
