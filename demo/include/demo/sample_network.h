#pragma once

#include <string_view>

#include "standin/server.h"

namespace demo {

inline constexpr std::string_view kSampleNetworkBanner =
    "Demo: stand-in planner and booking service on this machine. "
    "Try: from Nør, to Harbour, time 10:00, next, details 1, match. "
    "Tab completes commands and place names (from Tow, Tab twice); Ctrl-C cancels a request.";

// Makes the server the planner ("/bin/rest.exe/") and the booking service
// ("/api/netbutik/") of a small made-up city: thirteen stops, trains, a metro,
// buses and walks, running every day. The location search for "Stalled" (in
// any letter case) takes a minute to answer.
void add_sample_network(standin::Server& server);

}  // namespace demo
