#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vendra {

// A stop that trips can start or end at.
struct StopLocation {
  std::string name{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int64_t id = 0;
  bool operator==(const StopLocation&) const = default;
};

// A location that is not a stop.
struct CoordLocation {
  std::string name{};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string type{};
  bool operator==(const CoordLocation&) const = default;
};

using Location = std::variant<StopLocation, CoordLocation>;
using LocationList = std::vector<Location>;

// StopLocation { name: "…", x: …, y: …, id: … }
std::string debug_string(const StopLocation& stop);

}  // namespace vendra
