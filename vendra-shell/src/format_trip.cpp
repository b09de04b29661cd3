#include "vendra-shell/format_trip.h"

#include <algorithm>
#include <cstddef>

#include "text.h"

namespace vendra_shell {

std::string format_trip(const vendra::Trip& trip) {
  // Widths are the longest values in bytes while padding counts characters,
  // so non-ASCII names widen a column but the columns still line up.
  std::size_t origin_width = 0;
  std::size_t name_width = 0;
  for (const auto& leg : trip) {
    origin_width = std::max(origin_width, leg.Origin.name.size());
    name_width = std::max(name_width, leg.name.size());
  }
  std::string table;
  for (std::size_t i = 0; i < trip.size(); ++i) {
    const auto& leg = trip[i];
    if (i > 0) table += '\n';
    table += '[';
    table += std::to_string(i + 1);
    table += "] ";
    table += pad_left(leg.Origin.name, origin_width);
    table += " [";
    table += leg.Origin.time;
    table += "] -- ";
    table += pad_right(leg.name, name_width);
    table += " -> [";
    table += leg.Destination.time;
    table += "] ";
    table += leg.Destination.name;
  }
  return table;
}

}  // namespace vendra_shell
