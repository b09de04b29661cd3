#pragma once

namespace vendra_shell {

// What Ctrl-C does while a command runs, for every console: ends the
// command's network requests, which then fail as usual. Safe from any thread.
void cancel_running_command();

}  // namespace vendra_shell
