/*
 * Maps leg and location kinds to their text codes and back through one constant table per enum.
 * Both directions share the table, so a kind's code always reads back as that same kind.
 */
#include "vendra/codes.h"

#include <array>
#include <cstddef>

namespace vendra {
namespace {

// In the order of the enumerators.
constexpr std::array<std::string_view, 15> kLegTypeCodes = {"IC",  "LYN", "REG",  "S",    "TOG",
                                                            "BUS", "EXB", "NB",   "TB",   "F",
                                                            "M",   "LET", "WALK", "BIKE", "CAR"};
constexpr std::array<std::string_view, 3> kLocationTypeCodes = {"ST", "ADR", "POI"};

}  // namespace

// The enumerator's value is the index, unchecked: `type` must be a declared enumerator.
std::string_view code(LegType type) { return kLegTypeCodes[static_cast<std::size_t>(type)]; }

std::string_view code(LocationType type) {
  return kLocationTypeCodes[static_cast<std::size_t>(type)];
}

std::optional<LegType> leg_type_from_code(std::string_view text) {
  for (std::size_t i = 0; i < kLegTypeCodes.size(); ++i) {
    // The position found becomes the enumerator: "REG" at index 2 gives LegType::REG.
    if (kLegTypeCodes[i] == text) return static_cast<LegType>(i);
  }
  return std::nullopt;
}

std::optional<LocationType> location_type_from_code(std::string_view text) {
  for (std::size_t i = 0; i < kLocationTypeCodes.size(); ++i) {
    if (kLocationTypeCodes[i] == text) return static_cast<LocationType>(i);
  }
  return std::nullopt;
}

}  // namespace vendra
