#include "cancel_command.h"

#include "base/http_client.h"

namespace vendra_shell {

void cancel_running_command() { base::cancel_all_requests(); }

}  // namespace vendra_shell
