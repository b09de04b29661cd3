#include "vendra/planner_error.h"

#include "base/debug_text.h"

namespace vendra {
namespace {

std::string render(std::string_view variant, std::string_view payload_type,
                   std::string_view message) {
  std::string out(variant);
  out += '(';
  out += payload_type;
  out += " { message: ";
  base::append_debug_text(out, message);
  out += " })";
  return out;
}

}  // namespace

std::string debug_string(const PlannerError& error) {
  if (const auto* http = std::get_if<PlannerError::Http>(&error.variant)) {
    return render("Http", "HttpError", http->error.message);
  }
  return render("XMLDeserialize", "XmlError",
                std::get<PlannerError::XMLDeserialize>(error.variant).error.message);
}

}  // namespace vendra
