#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vendra/trip_list.h"

namespace vendra {

// One stop of a vehicle's run. Times and dates are the planner's texts.
struct Stop {
  std::string name{};
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::optional<std::int64_t> routeIdx{};
  std::optional<std::string> depTime{};
  std::optional<std::string> depDate{};
  std::optional<std::string> arrTime{};
  std::optional<std::string> arrDate{};
  std::optional<std::string> track{};
  std::optional<std::string> rtDepTime{};
  std::optional<std::string> rtDepDate{};
  std::optional<std::string> rtArrTime{};
  std::optional<std::string> rtArrDate{};
  std::optional<std::string> rtTrack{};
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
using StopList = std::deque<::vendra::Stop>;

struct JourneyDetail {
  ::vendra::StopList Stop{};           // in route order, at least one
  std::vector<::vendra::Note> Note{};  // at least one
  std::optional<::vendra::MessageList> MessageList{};
  bool operator==(const JourneyDetail&) const = default;
};

}  // namespace vendra
