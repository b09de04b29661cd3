/*
 * Formats an XmlError as debug text, its message passed through append_debug_text.
 */
#include "vendra/planner_error.h"

#include "base/debug_text.h"

namespace vendra {

std::string debug_string(const XmlError& error) {
  std::string text = "XmlError { message: ";
  base::append_debug_text(text, error.message);
  return text + " }";
}

}  // namespace vendra
