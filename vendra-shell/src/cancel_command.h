#pragma once

namespace vendra_shell {

// What Ctrl-C does while a command runs, for every console: cancels the
// command's scope, so that its requests end and it says "request cancelled".
// Safe from any thread.
void cancel_running_command();

}  // namespace vendra_shell
