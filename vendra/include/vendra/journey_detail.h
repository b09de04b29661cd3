#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vendra/chunked_list.h"
#include "vendra/optional_text.h"
#include "vendra/trip_list.h"

namespace vendra {

// One stop of a vehicle's run. Times and dates are the planner's texts.
struct Stop {
  std::string name{};
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::optional<std::int64_t> routeIdx{};
  OptionalText depTime{};
  OptionalText depDate{};
  OptionalText arrTime{};
  OptionalText arrDate{};
  OptionalText track{};
  OptionalText rtDepTime{};
  OptionalText rtDepDate{};
  OptionalText rtArrTime{};
  OptionalText rtArrDate{};
  OptionalText rtTrack{};
  bool operator==(const Stop&) const = default;
};

struct Note {
  std::string text{};
  std::optional<std::int64_t> routeIdxFrom{};
  std::optional<std::int64_t> routeIdxTo{};
  bool operator==(const Note&) const = default;
};

// A run's stops can be many thousands: they are kept where they are read,
// never moved as the list grows.
using StopList = ChunkedList<::vendra::Stop>;

struct JourneyDetail {
  ::vendra::StopList Stop{};           // in route order, at least one
  std::vector<::vendra::Note> Note{};  // at least one
  std::optional<::vendra::MessageList> MessageList{};
  bool operator==(const JourneyDetail&) const = default;
};

}  // namespace vendra
