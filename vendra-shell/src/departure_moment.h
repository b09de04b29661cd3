#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vendra_shell {

// A date and time of day without offset, seconds zero.
struct DepartureMoment {
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  bool operator==(const DepartureMoment&) const = default;
};

// The planner's date "%d.%m.%y" (years 00-69 are 2000-2069, 70-99 are
// 1970-1999) and time "%H:%M"; fields of one or two digits, nothing else
// around them.
std::optional<DepartureMoment> parse_departure_moment(std::string_view date, std::string_view time);

}  // namespace vendra_shell
