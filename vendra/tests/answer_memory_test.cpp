// Memory running out while an answer is read fails that answer, never the
// program: each allocation in turn is made to fail.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "fixtures.h"
#include "vendra/trip_list.h"
#include "vendra/xml_decode.h"
#include "xml_answer_sink.h"

namespace {

// Allocations on this thread still to succeed before one fails; negative
// when none is to fail.
thread_local long g_allocations_left = -1;

void* allocate(std::size_t size) {
  if (g_allocations_left == 0) {
    g_allocations_left = -1;
    throw std::bad_alloc();
  }
  if (g_allocations_left > 0) --g_allocations_left;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
  return operator new(size, nothrow);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace vendra {
namespace {

// The sample answer through a sink in small pieces, the allocation at
// `failing` (from 0) made to fail: the records, or the failure.
std::string read_failing(const std::string& body, long failing) {
  XmlAnswerSink<TripList> sink;
  g_allocations_left = failing;
  sink.begin(200, "text/xml; charset=iso-8859-1");
  for (std::size_t from = 0; from < body.size(); from += 7) sink.piece(body.substr(from, 7));
  auto trips = sink.finish("text/xml");
  g_allocations_left = -1;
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
