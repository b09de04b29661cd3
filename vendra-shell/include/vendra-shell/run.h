#pragma once

#include <iosfwd>

#include "vendra-shell/line_source.h"
#include "vendra-shell/settings.h"

namespace vendra_shell {

// The whole program: start-up, then the command loop until `exit` or the end
// of input. Returns the exit status.
int run(LineSource& lines, std::ostream& out, const Settings& settings);

}  // namespace vendra_shell
