#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "kolvo/records.h"

namespace kolvo {

// A decoding fault with where it was found in the answer text (1-based).
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const JsonError&) const = default;
};

// Each decodes a complete answer text in one pass; only white space may
// follow the value; all or nothing.
base::Result<std::vector<JourneySearchResult>, JsonError> decode_journey_search(
    std::string_view text);
base::Result<AvailableSeatResult, JsonError> decode_available_seat_result(std::string_view text);

}  // namespace kolvo
