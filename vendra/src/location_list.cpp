/*
 * Renders a stop as a single line of debug text, its name passed through append_debug_text and its
 * numbers in decimal.
 */
#include "vendra/location_list.h"

#include "base/debug_text.h"

namespace vendra {

std::string debug_string(const StopLocation& stop) {
  std::string out = "StopLocation { name: ";
  base::append_debug_text(out, stop.name);
  out += ", x: " + std::to_string(stop.x);
  out += ", y: " + std::to_string(stop.y);
  out += ", id: " + std::to_string(stop.id);
  out += " }";
  return out;
}

}  // namespace vendra
