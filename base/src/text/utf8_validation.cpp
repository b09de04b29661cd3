#include <simdjson.h>

#include "base/utf8.h"

namespace base {

// simdjson picks the widest vector path the CPU has at run time, and its
// validator is fuzzed on every one of them.
bool is_valid_utf8(std::string_view bytes) {
  return simdjson::validate_utf8(bytes.data(), bytes.size());
}

}  // namespace base
