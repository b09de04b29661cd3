#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/answer_text.h"
#include "base/result.h"
#include "kolvo/records.h"

namespace kolvo {

// A decoding fault with where it was found in the answer text: line and
// column are 1-based, the column counted in bytes.
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const JsonError&) const = default;
};

// Decodes a complete answer text in one pass into one record (an object, or
// an array of its values in field order) or a list of records; only white
// space may follow the value; all or nothing. Provided for every record of
// records.h and for lists of JourneySearchResult and of AvailableSeats.
//
// `capacity` is how many bytes from text.data() on may be read, a string's
// capacity(): with base::kTextSlack of them past the text's end, as every
// text of base::answer_text has, the text is read where it stands; with
// less (or 0) it is copied first.
template <class T>
base::Result<T, JsonError> decode_json(std::string_view text, std::size_t capacity = 0);

// The search answer: an array of result blocks.
base::Result<std::vector<JourneySearchResult>, JsonError> decode_journey_search(
    std::string_view text, std::size_t capacity = 0);
// The available-seats answer: one object.
base::Result<AvailableSeatResult, JsonError> decode_available_seat_result(std::string_view text,
                                                                          std::size_t capacity = 0);

}  // namespace kolvo
