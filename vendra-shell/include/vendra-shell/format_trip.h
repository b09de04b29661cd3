#pragma once

#include <string>

#include "vendra/trip_list.h"

namespace vendra_shell {

// The trip as its numbered leg table, one line per leg, no line feed after the
// last. Column widths count bytes, padding counts characters.
std::string format_trip(const vendra::Trip& trip);

}  // namespace vendra_shell
