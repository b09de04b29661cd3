#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vendra/location_list.h"
#include "vendra/trip_list.h"

namespace vendra_shell {

// The search being composed. Copies are deep: a saved search never changes
// when the current one does.
struct Search {
  std::optional<vendra::StopLocation> from{};
  std::optional<vendra::StopLocation> to{};
  std::optional<std::string> time{};
  std::optional<std::string> date{};
  std::optional<vendra::Trip> trip{};
  bool operator==(const Search&) const = default;
};

// Saved searches, oldest first; each holds a trip with at least one leg.
using Stack = std::vector<Search>;

}  // namespace vendra_shell
