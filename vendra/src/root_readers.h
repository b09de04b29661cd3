#pragma once

#include "element_reader.h"
#include "vendra/journey_detail.h"
#include "vendra/location_list.h"
#include "vendra/trip_list.h"

namespace vendra {

// The reader of each answer's root element, filling `out`, which must stay
// where it is until the reader ends. A location list without locations is
// refused unless `allow_none`.
ElementReader read_root(TripList& out);
ElementReader read_root(JourneyDetail& out);
ElementReader read_root(LocationList& out, bool allow_none);

}  // namespace vendra
