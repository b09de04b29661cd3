#pragma once

#include <ostream>

#include "vendra-shell/tab_completion.h"

namespace vendra_shell {

// Readable failures: the line with "|" at the cursor, the listing, the beep.
inline void PrintTo(const TabResult& result, std::ostream* out) {
  *out << "{line: ";
  if (result.line) {
    *out << '"' << result.line->text.substr(0, result.line->cursor) << '|'
         << result.line->text.substr(result.line->cursor) << '"';
  } else {
    *out << "unchanged";
  }
  *out << ", listing: \"" << result.listing << "\", beep: " << result.beep << "}";
}

}  // namespace vendra_shell
