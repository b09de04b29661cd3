#pragma once

#include <chrono>
#include <string_view>

#include "vendra-shell/line_source.h"

namespace vendra_shell {

// A request shows that it waits once it has waited this long, at every
// console alike.
inline constexpr std::chrono::steady_clock::duration kWaitShownAfter = std::chrono::seconds(1);

// The line a console shows while a request to `service` waits.
constexpr std::string_view wait_text(Service service) {
  return service == Service::kPlanner ? "waiting for the planner… (Ctrl-C cancels)"
                                      : "waiting for the booking service… (Ctrl-C cancels)";
}

}  // namespace vendra_shell
