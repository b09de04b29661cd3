/*
 * Formats an HttpError as debug text, its message written by append_debug_text and its status in
 * decimal.
 */
#include <string>

#include "base/debug_text.h"
#include "base/http_client.h"

namespace base {

std::string debug_string(const HttpError& error) {
  std::string out = "HttpError { message: ";
  append_debug_text(out, error.message);
  out += ", status: " + std::to_string(error.status) + " }";
  return out;
}

}  // namespace base
