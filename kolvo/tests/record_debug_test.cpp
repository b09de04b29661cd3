/*
 * Compares the one-line text that debug_string makes of decoded and hand-built records with exact
 * expected strings, then checks that write_debug puts the same bytes on a stream. The journey
 * cases decode the shared fixture's JSON first, so they cover the decoder and the renderer
 * together. The stream cases run write_debug into PieceRecorder, a stream buffer that joins the
 * pieces again and notes how many there were and how large the largest was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "kolvo/json_decode.h"
#include "kolvo/records.h"
#include "test_support/booking_answers.h"

namespace kolvo {
namespace {

TEST(RecordDebugTest, RendersACompleteJourneyOnOneLine) {
  const auto journey = decode_json<Journey>(test_support::journey_json());
  // ASSERT_TRUE leaves the test on failure, so the dereferences of journey below run only on a
  // decoded value.
  ASSERT_TRUE(journey.has_value()) << journey.error().message;
  // A raw string, so the \" and \n in the message are each a backslash and a letter or quote, as
  // the rendering escapes them, while the letters of Ærø stay as they are. Number(129) and
  // Number(129.0) both occur: a whole number and one with a fraction must stay distinguishable in
  // the text.
  const std::string expected =
      R"(Journey { id: 17, search_id: 4711, lowest_price: Number(129), stretches: [JourneyStretch { id: 1, line_name: "Regional 42", transport_type: TransportType { id: 3, transport_type_family: 1, icon_css_class: "icon-train" }, depart_location: "Central Station", departure_date: 2020-07-10T13:00:00+02:00, arrive_location: "Harbour", arrival_date: 2020-07-10T15:30:00+02:00, status: 0 }], ticket_instances: [TicketInstance { journey_id: 17, code: "2K", ticket_name: "Second class", seat_zone_name: "Quiet zone", ticket_class: 2, sort_index: 1, is_available: true, is_main_product: true, is_visible: true, seat_reservation_price: Number(0), ticket_price: Number(129.0), discounted_price: Number(99.5), ticket_code: "T2", product_name: "Standard", is_seats_sold_out: false, is_reservation_required: false, has_tickets: true, has_seat_reservations: true, seat_reservations: 12, seat_reservation_code: "SR2", product_notifications: [] }], him_messages: [HimMessage { heading: "Works", message: "Buses replace trains \"north\" of Harbour.\nPlan ahead.", url: "https://example.invalid/works" }], number_shifts: 0, arrival_date: 2020-07-10T15:30:00+02:00, departure_date: 2020-07-10T13:00:00+02:00, status: 1, journey_time: 150, ticket_price: Number(129), seat_reservation_price: Number(-3), is_available: true, product_notifications: [ProductNotification { heading: "Bikes", body: "Bikes ride free in Ærø", location: 2, product_codes: ["2K", "1K"] }] })";
  EXPECT_EQ(debug_string(*journey), expected);
  // The shared fixture's rendering stays in step with the fixture.
  EXPECT_EQ(test_support::journey_debug_line(), expected);
  // Other ids and another date show that the rendering follows its input. The time is given with Z
  // and must come out with the numeric offset +00:00.
  const auto other = decode_json<Journey>(test_support::journey_json(5, 6, "2021-01-02T03:04:05Z"));
  ASSERT_TRUE(other.has_value()) << other.error().message;
  EXPECT_EQ(debug_string(*other),
            test_support::journey_debug_line(5, 6, "2021-01-02T03:04:05+00:00"));
  // Records own their texts: a later decoding leaves the first intact.
  EXPECT_EQ(debug_string(*journey), expected);
}

TEST(RecordDebugTest, RendersSeatsAndNestedRecords) {
  const AvailableSeats seats{4711, 17, 2, 12, Number{99.5}, {}};
  EXPECT_EQ(debug_string(seats),
            "AvailableSeats { search_id: 4711, journey_id: 17, ticket_class: 2, available_seats: "
            "12, price: Number(99.5), stretch_ids: [] }");
  EXPECT_EQ(debug_string(std::vector<AvailableSeats>{}), "[]");
  // The two entries hold an unsigned and a signed integer in Number, where the seats above hold a
  // double; both print without a fraction. Entries are joined by a comma and a space, with none
  // after the last.
  EXPECT_EQ(debug_string(std::vector<AvailableSeats>{
                {1, 2, 2, 12, Number{std::uint64_t{49}}, {7, 8}},
                {1, 2, 1, 0, Number{std::int64_t{-1}}, {}},
            }),
            "[AvailableSeats { search_id: 1, journey_id: 2, ticket_class: 2, available_seats: 12, "
            "price: Number(49), stretch_ids: [7, 8] }, AvailableSeats { search_id: 1, journey_id: "
            "2, ticket_class: 1, available_seats: 0, price: Number(-1), stretch_ids: [] }]");
  EXPECT_EQ(debug_string(TransportType{3, 1, ""}),
            "TransportType { id: 3, transport_type_family: 1, icon_css_class: \"\" }");
  // A backslash is doubled and a tab becomes \t, but a single quote stays bare, since only the
  // double quote ends the text.
  EXPECT_EQ(debug_string(HimMessage{"a\\b", "tab\there", "it's"}),
            R"(HimMessage { heading: "a\\b", message: "tab\there", url: "it's" })");
}

// Keeps what is written to it, and the size of its largest single write.
class PieceRecorder : public std::streambuf {
 public:
  std::string text;
  std::size_t writes = 0;
  std::size_t largest = 0;

 protected:
  // No put area is ever set, so nothing is buffered on the way and each block handed to the stream
  // buffer arrives here as one write.
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    text.append(data, static_cast<std::size_t>(size));
    ++writes;
    largest = std::max(largest, static_cast<std::size_t>(size));
    return size;
  }
  // Single characters come this way because there is no buffer to hold them; each counts as a
  // write of one byte. For eof there is nothing to store, and not_eof turns it into another value,
  // as returning eof would report a failure.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char one = traits_type::to_char_type(c);
      xsputn(&one, 1);
    }
    return traits_type::not_eof(c);
  }
};

TEST(RecordDebugTest, WrittenRenderingsAreTheStringFormInPieces) {
  // Long renderings reach the stream as they are made, never held whole;
  // short ones in one write. Either way the bytes are those of debug_string.
  auto journey = decode_json<Journey>(test_support::journey_json());
  ASSERT_TRUE(journey.has_value()) << journey.error().message;
  Journey long_journey = *journey;
  long_journey.ticket_instances.assign(5000, journey->ticket_instances.front());
  // Each entry renders to 126 bytes, so with the separators and the two brackets the whole is
  // 20000 * 128 = 2560000 bytes, far above the 64 KiB limit used below.
  const std::vector<AvailableSeats> seats(20000, AvailableSeats{1, 2, 2, 12, Number{99.5}, {7, 8}});
  struct Case {
    std::string what;
    std::string expected;
    std::function<void(std::ostream&)> write;
  };
  // The lambdas hold references to journey, long_journey and seats, which must therefore outlive
  // the cases.
  const std::vector<Case> cases = {
      {"a journey", debug_string(*journey), [&](std::ostream& out) { write_debug(out, *journey); }},
      {"a journey of 5000 ticket offers", debug_string(long_journey),
       [&](std::ostream& out) { write_debug(out, long_journey); }},
      {"20000 seat entries", debug_string(seats),
       [&](std::ostream& out) { write_debug(out, seats); }},
  };
  for (const Case& c : cases) {
    PieceRecorder recorder;
    std::ostream out(&recorder);
    c.write(out);
    // Compared inside EXPECT_TRUE so that a mismatch prints only the case's name, not two texts of
    // megabytes.
    EXPECT_TRUE(recorder.text == c.expected) << c.what;
    if (c.expected.size() < std::size_t{64} * 1024) {
      EXPECT_EQ(recorder.writes, 1u) << c.what;
    } else {
      // For the 20000 seats no single write may reach 2560000 / 4 = 640000 bytes, so a rendering
      // built whole and written at once would fail here.
      EXPECT_LT(recorder.largest, c.expected.size() / 4) << c.what;
    }
  }
}

}  // namespace
}  // namespace kolvo
