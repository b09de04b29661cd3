// Memory running out while an answer is read fails that answer, never the
// program: each allocation in turn is made to fail.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

#include "fixtures.h"
#include "test_support/failing_allocation.h"
#include "vendra/trip_list.h"
#include "vendra/xml_decode.h"
#include "xml_answer_sink.h"

namespace vendra {
namespace {

// The sample answer through a sink in small pieces, the allocation at
// `failing` (from 0) made to fail: the records, or the failure.
std::string read_failing(const std::string& body, long failing) {
  XmlAnswerSink<TripList> sink;
  test_support::fail_allocations_of(std::this_thread::get_id());
  test_support::fail_nth_allocation(failing + 1);
  sink.begin(200, "text/xml; charset=iso-8859-1");
  for (std::size_t from = 0; from < body.size(); from += 7) sink.piece(body.substr(from, 7));
  auto trips = sink.finish("text/xml");
  test_support::fail_nth_allocation(0);
  if (!trips) return trips.error().message;
  return std::to_string(trips->size()) + " trips";
}

TEST(AnswerMemoryTest, AFailedAllocationFailsTheAnswerOnly) {
  const std::string body = testing::kTripAnswer;
  const std::string whole = read_failing(body, -1);
  ASSERT_NE(whole, "out of memory");

  bool reached_the_end = false;
  long refused = 0;
  for (long failing = 0; failing < 100'000 && !reached_the_end; ++failing) {
    const std::string outcome = read_failing(body, failing);
    if (outcome == whole) {
      reached_the_end = true;
    } else {
      ASSERT_EQ(outcome, "out of memory") << "allocation " << failing;
      ++refused;
    }
  }
  EXPECT_TRUE(reached_the_end);
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace vendra
