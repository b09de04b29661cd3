// A request's cancellation stops the reading of its answer, on whichever
// thread the text is read: between the transfer's pieces and within a piece
// or a token of any length.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/cancel_scope.h"
#include "vendra/trip_list.h"
#include "xml_answer_sink.h"

namespace vendra {
namespace {

std::string leg(std::size_t i) {
  const std::string n = std::to_string(i);
  return R"(<Trip><Leg name="IC )" + n + R"(" type="IC"><Origin name="a" type="ST" time="10:)" +
         n.substr(0, 1) +
         R"(0" date="1"/><Destination name="b" type="ST" time="2" date="3"/>)"
         R"(</Leg></Trip>)";
}

// About 12 MB of trips.
std::string long_trip_answer() {
  std::string body = "<TripList>";
  for (std::size_t i = 0; i < 80'000; ++i) body += leg(i);
  return body + "</TripList>";
}

// One trip whose leg's name is 32 MB long.
std::string long_value_answer() {
  return R"(<TripList><Trip><Leg name=")" + std::string(std::size_t{32} << 20, 'n') +
         R"(" type="IC"><Origin name="a" type="ST" time="1" date="2"/>)"
         R"(<Destination name="b" type="ST" time="3" date="4"/></Leg></Trip></TripList>)";
}

// The body given to a sink made in a scope of its own, in the transfer's
// pieces; the scope is cancelled once `cancel_at` bytes have gone. Whether
// the sink saw the cancellation, and its outcome.
std::string read_cancelled(const std::string& body, std::size_t cancel_at) {
  constexpr std::size_t kPiece = 16 << 10;
  base::CancelScope scope;
  XmlAnswerSink<TripList> sink;
  sink.begin(200, "text/xml");
  for (std::size_t from = 0; from < body.size(); from += kPiece) {
    if (from >= cancel_at && !scope.cancelled()) base::cancel_open_scope();
    sink.piece(std::string_view(body).substr(from, kPiece));
  }
  if (!scope.cancelled()) base::cancel_open_scope();
  const auto trips = sink.finish("text/xml");
  return std::string(sink.cancelled() ? "cancelled: " : "not cancelled: ") +
         (trips ? std::to_string(trips->size()) + " trips" : trips.error().message);
}

TEST(AnswerCancelTest, ReadingStopsWhenTheRequestIsCancelled) {
  const std::string trips = long_trip_answer();
  const std::string value = long_value_answer();
  const struct {
    const char* name;
    const std::string& body;
    std::size_t cancel_at;
    const char* outcome;
  } cases[] = {
      // The transfer's pieces are read as they come, the last few on the
      // caller's thread once the answer has arrived whole.
      {"a long answer, cancelled once it arrived whole", trips, trips.size(),
       "cancelled: request cancelled"},
      {"a long answer, cancelled half-way", trips, trips.size() / 2,
       "cancelled: request cancelled"},
      {"inside one 32 MB attribute value", value, std::size_t{8} << 20,
       "cancelled: request cancelled"},
      {"inside one 32 MB attribute value, arrived whole", value, value.size(),
       "cancelled: request cancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_cancelled(c.body, c.cancel_at), c.outcome) << c.name;
  }
}

TEST(AnswerCancelTest, AnAnswerReadWholeBeforeTheCancellationStands) {
  base::CancelScope scope;
  XmlAnswerSink<TripList> sink;
  sink.begin(200, "text/xml");
  sink.piece(long_trip_answer());
  base::cancel_open_scope();
  const auto trips = sink.finish("text/xml");
  ASSERT_TRUE(trips) << trips.error().message;
  EXPECT_EQ(trips->size(), 80'000u);
  EXPECT_FALSE(sink.cancelled());
}

}  // namespace
}  // namespace vendra
