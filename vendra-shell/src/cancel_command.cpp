/*
 * Forwards a console's Ctrl-C to whichever cancel scope is open.
 */
#include "cancel_command.h"

#include "base/cancel_scope.h"

namespace vendra_shell {

void cancel_running_command() { base::cancel_open_scope(); }

}  // namespace vendra_shell
