#include <future>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/decode_answer.h"
#include "base/ready_future.h"
#include "kolvo/json_decode.h"
#include "kolvo/seat_client.h"

namespace kolvo {
namespace {

using SeatsResult = base::Result<std::vector<AvailableSeats>, SeatError>;

SeatsResult seats_result(base::HttpResult response) {
  auto result = base::decode_answer<SeatError>(std::move(response), [](const std::string& text) {
    return decode_available_seat_result(text, text.capacity());
  });
  if (!result) return base::fail(std::move(result).error());
  return std::move(result->additional_seats);
}

}  // namespace

std::future<SeatsResult> fetch_available_seats(const SeatClient& client, const Journey& journey) {
  // A failed allocation, here or when the answer is decoded, is the
  // request's failure.
  const auto out_of_memory = [] { return base::fail(base::out_of_memory_error<SeatError>()); };
  try {
    // Only the two numbers go into the path.
    auto answer =
        client.http_.get(client.config_.base_url + "journeys/" + std::to_string(journey.search_id) +
                         "/" + std::to_string(journey.id) + "/availableseats");
    // The request is under way; the answer is decoded when the caller waits.
    return std::async(std::launch::deferred,
                      [answer = std::move(answer), out_of_memory]() mutable -> SeatsResult {
                        try {
                          return seats_result(answer.get());
                        } catch (const std::bad_alloc&) {
                          return out_of_memory();
                        }
                      });
  } catch (const std::bad_alloc&) {
    return base::ready_future(SeatsResult(out_of_memory()));
  }
}

}  // namespace kolvo
