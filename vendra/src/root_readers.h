#pragma once

#include <optional>
#include <string>
#include <vector>

#include "element_reader.h"
#include "vendra/journey_detail.h"
#include "vendra/location_list.h"
#include "vendra/trip_list.h"

namespace vendra {

// A location answer read whole, every entry checked, of which only the
// first stop is kept; the other entries are read into `scratch` and
// dropped.
struct FirstStop {
  std::optional<StopLocation> stop;
  Location scratch;
};

// The same, keeping only the names of its stops, in their order.
struct StopNames {
  std::vector<std::string> names;
  StopLocation scratch_stop;
  CoordLocation scratch_coord;
  // Whether scratch_stop holds the stop read last, whose name is to be kept.
  bool stop_pending = false;
};

// The reader of each answer's root element, filling `out`, which must stay
// where it is until the reader ends. A location list without locations is
// refused unless `allow_none`.
ElementReader read_root(TripList& out);
ElementReader read_root(JourneyDetail& out);
ElementReader read_root(LocationList& out, bool allow_none);
ElementReader read_root(FirstStop& out, bool allow_none);
ElementReader read_root(StopNames& out, bool allow_none);

}  // namespace vendra
