#pragma once

#include <string>
#include <variant>

#include "base/http_client.h"

namespace base {

// The error of a service client, in two variants: the request failed
// (`Http`), or its answer does not fit the records expected (`Decode`: a type
// of the client's own, holding its decoder's error in `error` and its variant
// name in `kName`).
template <class DecodeFailure>
struct ClientError {
  struct Http {
    HttpError error;
  };
  using Decode = DecodeFailure;
  std::variant<Http, Decode> variant;
};

// The variant's name and, in parentheses, its payload's debug rendering:
// Http(HttpError { … }), or e.g. XMLDeserialize(XmlError { … }).
template <class DecodeFailure>
std::string debug_string(const ClientError<DecodeFailure>& error) {
  using Error = ClientError<DecodeFailure>;
  if (const auto* http = std::get_if<typename Error::Http>(&error.variant)) {
    return "Http(" + debug_string(http->error) + ")";
  }
  const auto& decode = std::get<DecodeFailure>(error.variant);
  return std::string(DecodeFailure::kName) + "(" + debug_string(decode.error) + ")";
}

}  // namespace base
