#pragma once

#include <string_view>

#include "base/result.h"
#include "vendra/location_list.h"
#include "vendra/xml_decode.h"

namespace vendra {

// As decode_location_list, except that a root element without child elements
// gives an empty list: the location search reads that as "nothing found".
base::Result<LocationList, XmlError> decode_locations_allowing_none(std::string_view text);

}  // namespace vendra
