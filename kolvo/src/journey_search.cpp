/*
 * Sends a journey search as a multipart form and turns the answer into its first result block. The
 * form is built and handed to the HTTP client before search_journeys returns, while decoding waits
 * in a deferred future until the caller asks for it. A failed request, a decoding fault or a
 * failed allocation comes back as a SeatError in the result.
 */
#include <future>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/decode_answer.h"
#include "base/ready_future.h"
#include "kolvo/json_decode.h"
#include "kolvo/seat_client.h"

namespace kolvo {
namespace {

// The service reads "+" as a space; nothing else is encoded.
std::string plus_for_space(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = '+';
  }
  return text;
}

std::vector<base::FormPart> search_form(const JourneyCriteria& criteria) {
  const auto part = [](std::string_view name, std::string value) {
    return base::FormPart{criteria_key(name), std::move(value)};
  };
  // A date or time left unset falls back to the fixed value; one set to an empty string is sent
  // empty. Names are wrapped by criteria_key, so Direction goes out as criteria[0][Direction].
  return {
      part("DepartLocation", plus_for_space(criteria.origin)),
      part("ArriveLocation", plus_for_space(criteria.destination)),
      part("Direction", "1"),
      part("SeatReservations", "1"),
      part("Type", "0"),
      part("SearchType", "1"),
      part("JourneyId", "0"),
      part("LimitTrainOnly", "false"),
      part("SearchDate", criteria.date.value_or("2020-07-10")),
      part("SearchTime", criteria.time.value_or("13:00")),
  };
}

using SearchResult = base::Result<std::optional<JourneySearchResult>, SeatError>;

SearchResult search_result(base::HttpResult response) {
  auto blocks = base::decode_answer<SeatError>(std::move(response), [](const std::string& text) {
    return decode_journey_search(text, text.capacity());
  });
  if (!blocks) return base::fail(std::move(blocks).error());
  // An empty array is a success without a block; front() below needs at least one entry, and later
  // blocks are dropped.
  if (blocks->empty()) return std::optional<JourneySearchResult>{};
  return std::optional<JourneySearchResult>{std::move(blocks->front())};
}

}  // namespace

std::future<SearchResult> search_journeys(const JourneyCriteria& criteria) {
  // A failed allocation, here or when the answer is decoded, is the
  // request's failure.
  const auto out_of_memory = [] { return base::fail(base::out_of_memory_error<SeatError>()); };
  try {
    auto answer = criteria.client.http_.post_multipart(criteria.client.config_.base_url + "search",
                                                       search_form(criteria));
    // The request is under way; the answer is decoded when the caller waits.
    return std::async(std::launch::deferred,
                      [answer = std::move(answer), out_of_memory]() mutable -> SearchResult {
                        // This runs inside the caller's get() or wait(), after the outer try has
                        // been left, so a failed allocation must be turned into a result here.
                        try {
                          return search_result(answer.get());
                        } catch (const std::bad_alloc&) {
                          return out_of_memory();
                        }
                      });
  } catch (const std::bad_alloc&) {
    return base::ready_future(SearchResult(out_of_memory()));
  }
}

}  // namespace kolvo
