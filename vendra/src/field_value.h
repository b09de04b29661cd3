#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "element_reader.h"
#include "vendra/codes.h"

namespace vendra {

// Text content without the white space around it.
std::string_view trim_xml_space(std::string_view text);

// Each reads the text of field `field` into `out`, or says why it does not fit.
Step read_field_value(std::string_view field, std::string_view text, std::string& out);
Step read_field_value(std::string_view field, std::string_view text, std::int32_t& out);
Step read_field_value(std::string_view field, std::string_view text, std::int64_t& out);
Step read_field_value(std::string_view field, std::string_view text, std::uint16_t& out);
Step read_field_value(std::string_view field, std::string_view text, LegType& out);
Step read_field_value(std::string_view field, std::string_view text, LocationType& out);

}  // namespace vendra
