#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kolvo/json_decode.h"
#include "kolvo/records.h"
#include "test_support/booking_answers.h"

namespace kolvo {
namespace {

TEST(RecordDebugTest, RendersACompleteJourneyOnOneLine) {
  const auto journey = decode_json<Journey>(test_support::journey_json());
  ASSERT_TRUE(journey.has_value()) << journey.error().message;
  const std::string expected =
      R"(Journey { id: 17, search_id: 4711, lowest_price: Number(129), stretches: [JourneyStretch { id: 1, line_name: "Regional 42", transport_type: TransportType { id: 3, transport_type_family: 1, icon_css_class: "icon-train" }, depart_location: "Central Station", departure_date: 2020-07-10T13:00:00+02:00, arrive_location: "Harbour", arrival_date: 2020-07-10T15:30:00+02:00, status: 0 }], ticket_instances: [TicketInstance { journey_id: 17, code: "2K", ticket_name: "Second class", seat_zone_name: "Quiet zone", ticket_class: 2, sort_index: 1, is_available: true, is_main_product: true, is_visible: true, seat_reservation_price: Number(0), ticket_price: Number(129.0), discounted_price: Number(99.5), ticket_code: "T2", product_name: "Standard", is_seats_sold_out: false, is_reservation_required: false, has_tickets: true, has_seat_reservations: true, seat_reservations: 12, seat_reservation_code: "SR2", product_notifications: [] }], him_messages: [HimMessage { heading: "Works", message: "Buses replace trains \"north\" of Harbour.\nPlan ahead.", url: "https://example.invalid/works" }], number_shifts: 0, arrival_date: 2020-07-10T15:30:00+02:00, departure_date: 2020-07-10T13:00:00+02:00, status: 1, journey_time: 150, ticket_price: Number(129), seat_reservation_price: Number(-3), is_available: true, product_notifications: [ProductNotification { heading: "Bikes", body: "Bikes ride free in Ærø", location: 2, product_codes: ["2K", "1K"] }] })";
  EXPECT_EQ(debug_string(*journey), expected);
  // The shared fixture's rendering stays in step with the fixture.
  EXPECT_EQ(test_support::journey_debug_line(), expected);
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
  EXPECT_EQ(debug_string(std::vector<AvailableSeats>{
                {1, 2, 2, 12, Number{std::uint64_t{49}}, {7, 8}},
                {1, 2, 1, 0, Number{std::int64_t{-1}}, {}},
            }),
            "[AvailableSeats { search_id: 1, journey_id: 2, ticket_class: 2, available_seats: 12, "
            "price: Number(49), stretch_ids: [7, 8] }, AvailableSeats { search_id: 1, journey_id: "
            "2, ticket_class: 1, available_seats: 0, price: Number(-1), stretch_ids: [] }]");
  EXPECT_EQ(debug_string(TransportType{3, 1, ""}),
            "TransportType { id: 3, transport_type_family: 1, icon_css_class: \"\" }");
  EXPECT_EQ(debug_string(HimMessage{"a\\b", "tab\there", "it's"}),
            R"(HimMessage { heading: "a\\b", message: "tab\there", url: "it's" })");
}

}  // namespace
}  // namespace kolvo
