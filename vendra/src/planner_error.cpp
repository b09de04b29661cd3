#include "vendra/planner_error.h"

#include "base/debug_text.h"

namespace vendra {
namespace {

std::string render(std::string_view variant, std::string_view payload) {
  return std::string(variant) + "(" + std::string(payload) + ")";
}

}  // namespace

std::string debug_string(const PlannerError& error) {
  if (const auto* http = std::get_if<PlannerError::Http>(&error.variant)) {
    return render("Http", base::debug_string(http->error));
  }
  std::string xml = "XmlError { message: ";
  base::append_debug_text(xml, std::get<PlannerError::XMLDeserialize>(error.variant).error.message);
  return render("XMLDeserialize", xml + " }");
}

}  // namespace vendra
