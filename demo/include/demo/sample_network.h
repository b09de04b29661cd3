#pragma once

#include <string_view>

#include "standin/server.h"

namespace demo {

inline constexpr std::string_view kSampleNetworkBanner =
    "Demo: stand-in planner and booking service on this machine.\n"
    "Try: from Nør, to Harbour, time 10:00, nexts, next, details 1, match, kolvo,\n"
    "push, to Island, next, all, status, exit.\n"
    "Tab completes commands and place names (to Tow, Tab twice).\n"
    "Ctrl-C cancels a request that waits (loc Stalled).";

// Makes the server the planner ("/bin/rest.exe/") and the booking service
// ("/api/netbutik/") of a small made-up city: thirteen stops, trains, a metro,
// buses and walks, running every day. The location search for "Stalled" (in
// any letter case) takes a minute to answer.
void add_sample_network(standin::Server& server);

}  // namespace demo
