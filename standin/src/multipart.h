#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/server.h"

namespace standin {

// A parameter of a header value such as `multipart/form-data; boundary=x` or
// `form-data; name="a"`, unquoted; the name is matched case-insensitively.
std::optional<std::string> header_parameter(std::string_view value, std::string_view name);

// The parts of a multipart/form-data body in the order they appear, each
// with its headers as sent; parsing stops at the first part that is not well
// formed, keeping the parts before it.
std::vector<Part> parse_multipart(std::string_view body, std::string_view boundary);

}  // namespace standin
