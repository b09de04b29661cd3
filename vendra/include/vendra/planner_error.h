#pragma once

#include <string>
#include <string_view>

#include "base/client_error.h"
#include "vendra/xml_decode.h"

namespace vendra {

// The planner's answer did not fit the records expected.
struct XMLDeserialize {
  static constexpr std::string_view kName = "XMLDeserialize";
  XmlError error;
};

// Http(HttpError { message: "…" }) or XMLDeserialize(XmlError { message: "…" })
using PlannerError = base::ClientError<XMLDeserialize>;

// XmlError { message: "…" }
std::string debug_string(const XmlError& error);

}  // namespace vendra
