#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "vendra/journey_detail.h"
#include "vendra/location_list.h"
#include "vendra/trip_list.h"

namespace vendra {

// What did not fit: the missing or repeated field, the code outside its set,
// the malformed number, or the XML fault.
struct XmlError {
  std::string message;
  bool operator==(const XmlError&) const = default;
};

// Each decodes a complete answer text in one pass; all or nothing.
base::Result<LocationList, XmlError> decode_location_list(std::string_view text);
base::Result<TripList, XmlError> decode_trip_list(std::string_view text);
base::Result<JourneyDetail, XmlError> decode_journey_detail(std::string_view text);

}  // namespace vendra
