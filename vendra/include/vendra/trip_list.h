#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vendra/codes.h"
#include "vendra/optional_text.h"

namespace vendra {

// Where a leg starts (Origin) or ends (Destination). Times and dates are the
// planner's texts.
struct LegLocation {
  std::string name{};
  LocationType type = LocationType::ST;
  std::optional<std::uint16_t> routeIdx{};
  std::string time{};
  std::string date{};
  OptionalText track{};
  OptionalText rtTime{};
  OptionalText rtDate{};
  OptionalText rtTrack{};
  bool operator==(const LegLocation&) const = default;
};

struct LegNote {
  std::string text{};
  bool operator==(const LegNote&) const = default;
};

// The absolute URL of a leg's journey detail.
struct JourneyDetailRef {
  std::string ref{};
  bool operator==(const JourneyDetailRef&) const = default;
};

struct Message {
  std::string Header{};
  std::string Text{};
  bool operator==(const Message&) const = default;
};

using MessageList = std::vector<Message>;

// Member names follow the planner's element names, so the types they share a
// name with are spelled with their namespace.
struct Leg {
  std::string name{};
  LegType type = LegType::IC;
  LegLocation Origin{};
  LegLocation Destination{};
  std::optional<::vendra::LegNote> Notes{};
  std::optional<::vendra::JourneyDetailRef> JourneyDetailRef{};
  std::optional<::vendra::MessageList> MessageList{};
  bool operator==(const Leg&) const = default;
};

// The legs of one trip, in travel order; at least one when decoded.
using Trip = std::vector<Leg>;
using TripList = std::vector<Trip>;

}  // namespace vendra
