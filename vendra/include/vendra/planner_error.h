#pragma once

#include <string>
#include <variant>

#include "base/http_client.h"
#include "vendra/xml_decode.h"

namespace vendra {

struct PlannerError {
  struct Http {
    base::HttpError error;
  };
  struct XMLDeserialize {
    XmlError error;
  };
  std::variant<Http, XMLDeserialize> variant;
};

// Http(HttpError { message: "…" }) or XMLDeserialize(XmlError { message: "…" })
std::string debug_string(const PlannerError& error);

}  // namespace vendra
