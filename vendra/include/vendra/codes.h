#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vendra {

// The kind of a leg, in the planner's fixed order.
enum class LegType : std::uint8_t {
  IC,
  LYN,
  REG,
  S,
  TOG,
  BUS,
  EXB,
  NB,
  TB,
  F,
  M,
  LET,
  WALK,
  BIKE,
  CAR
};

// The kind of a leg's end.
enum class LocationType : std::uint8_t { ST, ADR, POI };

std::string_view code(LegType type);
std::string_view code(LocationType type);

// Exact, case-sensitive matches; nothing else is a code.
std::optional<LegType> leg_type_from_code(std::string_view text);
std::optional<LocationType> location_type_from_code(std::string_view text);

}  // namespace vendra
