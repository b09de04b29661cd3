/*
 * Builds JSON answers as text from templates with "@name@" markers, along with the debug line that
 * matches a sample journey. Single journeys or seat entries are made first, and the answer
 * builders then join them into a list and wrap it. Default ids agree between the builders, so a
 * journey and a seat entry made without ids belong together. Values are inserted as they are, with
 * no JSON escaping, so callers must pass text that already fits.
 */
#pragma once

// Sample answers of the booking service, shared by the seat-client tests and
// the shell's tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

// Puts the comma between items and none after the last, which JSON would reject. An empty list
// gives an empty string.
inline std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ",\n";
    out += item;
  }
  return out;
}

// Replaces every "@name@" in the template with its value.
inline std::string filled(std::string text,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  // The pairs are applied in turn, each to the text the earlier ones left behind, so a marker
  // inside an inserted value is replaced too if its name comes later. Markers without a pair stay
  // in the text.
  for (const auto& [name, value] : values) {
    const std::string marker = "@" + name + "@";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.replace(at, marker.size(), value);
      // Goes on behind the inserted value; a value that held its own marker would otherwise be
      // replaced without end.
      at += value.size();
    }
  }
  return text;
}

// A complete journey, every list filled, as the service writes it; the
// departure text goes into the journey's and its stretch's "departureDate".
inline std::string journey_json(std::uint32_t id = 17, std::uint32_t search_id = 4711,
                                std::string_view departure = "2020-07-10T13:00:00+02:00") {
  // In a raw string the backslashes stay in the text, so \" and \n reach the parser as JSON
  // escapes. The numbers differ in form on purpose of the debug line: 129, 129.0, 99.5 and -3 are
  // each shown there as written. A change to a field here needs the same change in
  // journey_debug_line.
  constexpr std::string_view kTemplate = R"({
  "id": @id@,
  "searchId": @search_id@,
  "lowestPrice": 129,
  "stretches": [
    {
      "id": 1,
      "lineName": "Regional 42",
      "transportType": {"id": 3, "transportTypeFamily": 1, "iconCssClass": "icon-train"},
      "departLocation": "Central Station",
      "departureDate": "@departure@",
      "arriveLocation": "Harbour",
      "arrivalDate": "2020-07-10T15:30:00+02:00",
      "status": 0
    }
  ],
  "ticketInstances": [
    {
      "journeyId": @id@,
      "code": "2K",
      "ticketName": "Second class",
      "seatZoneName": "Quiet zone",
      "ticketClass": 2,
      "sortIndex": 1,
      "isAvailable": true,
      "isMainProduct": true,
      "isVisible": true,
      "seatReservationPrice": 0,
      "ticketPrice": 129.0,
      "discountedPrice": 99.5,
      "ticketCode": "T2",
      "productName": "Standard",
      "isSeatsSoldOut": false,
      "isReservationRequired": false,
      "hasTickets": true,
      "hasSeatReservations": true,
      "seatReservations": 12,
      "seatReservationCode": "SR2",
      "productNotifications": []
    }
  ],
  "himMessages": [
    {
      "heading": "Works",
      "message": "Buses replace trains \"north\" of Harbour.\nPlan ahead.",
      "url": "https://example.invalid/works"
    }
  ],
  "numberShifts": 0,
  "arrivalDate": "2020-07-10T15:30:00+02:00",
  "departureDate": "@departure@",
  "status": 1,
  "journeyTime": 150,
  "ticketPrice": 129,
  "seatReservationPrice": -3,
  "isAvailable": true,
  "productNotifications": [
    {"heading": "Bikes", "body": "Bikes ride free in Ærø", "location": 2, "productCodes": ["2K", "1K"]}
  ]
})";
  // "@id@" does not match inside "@search_id@", where an underscore and not "@" stands before
  // "id". It occurs twice, as the journey's id and as the ticket's journeyId, so the two stay
  // equal.
  return filled(std::string(kTemplate), {{"id", std::to_string(id)},
                                         {"search_id", std::to_string(search_id)},
                                         {"departure", std::string(departure)}});
}

// The debug line of journey_json(id, search_id, departure), given the
// departure's rendering (2020-07-10T13:00:00+02:00 for the default).
inline std::string journey_debug_line(std::uint32_t id = 17, std::uint32_t search_id = 4711,
                                      std::string_view departure = "2020-07-10T13:00:00+02:00") {
  // Lists the fields in the order of journey_json, with names in snake case and numbers as they
  // were written, so 129.0 stays Number(129.0). Dates stand without quotes. The departure has to
  // be passed as it is rendered, which may differ from the text given to journey_json. The line
  // break in the message appears as a backslash and an n, which the raw string keeps.
  constexpr std::string_view kTemplate =
      R"(Journey { id: @id@, search_id: @search_id@, lowest_price: Number(129), stretches: [JourneyStretch { id: 1, line_name: "Regional 42", transport_type: TransportType { id: 3, transport_type_family: 1, icon_css_class: "icon-train" }, depart_location: "Central Station", departure_date: @departure@, arrive_location: "Harbour", arrival_date: 2020-07-10T15:30:00+02:00, status: 0 }], ticket_instances: [TicketInstance { journey_id: @id@, code: "2K", ticket_name: "Second class", seat_zone_name: "Quiet zone", ticket_class: 2, sort_index: 1, is_available: true, is_main_product: true, is_visible: true, seat_reservation_price: Number(0), ticket_price: Number(129.0), discounted_price: Number(99.5), ticket_code: "T2", product_name: "Standard", is_seats_sold_out: false, is_reservation_required: false, has_tickets: true, has_seat_reservations: true, seat_reservations: 12, seat_reservation_code: "SR2", product_notifications: [] }], him_messages: [HimMessage { heading: "Works", message: "Buses replace trains \"north\" of Harbour.\nPlan ahead.", url: "https://example.invalid/works" }], number_shifts: 0, arrival_date: 2020-07-10T15:30:00+02:00, departure_date: @departure@, status: 1, journey_time: 150, ticket_price: Number(129), seat_reservation_price: Number(-3), is_available: true, product_notifications: [ProductNotification { heading: "Bikes", body: "Bikes ride free in Ærø", location: 2, product_codes: ["2K", "1K"] }] })";
  return filled(std::string(kTemplate), {{"id", std::to_string(id)},
                                         {"search_id", std::to_string(search_id)},
                                         {"departure", std::string(departure)}});
}

// A search answer: one result block holding the given journeys.
inline std::string search_answer_json(const std::vector<std::string>& journeys) {
  constexpr std::string_view kTemplate = R"([
{
  "direction": 1,
  "journeys": [
@journeys@
  ],
  "canSearchEarlier": true,
  "canSearchLater": false,
  "searchType": 1
}
])";
  // With no journeys the marker becomes an empty string, which leaves a valid empty list in a
  // block that is still there.
  return filled(std::string(kTemplate), {{"journeys", joined(journeys)}});
}

// One ticket class of an available-seats answer.
inline std::string available_seats_json(std::uint32_t ticket_class, std::uint32_t available_seats,
                                        std::uint32_t search_id = 4711,
                                        std::uint32_t journey_id = 17) {
  // Price and stretch list are fixed; the stretch id 1 is the one in journey_json. For example,
  // class 2 with 12 seats gives "searchId": 4711, "journeyId": 17, "ticketClass": 2,
  // "availableSeats": 12.
  return R"({"searchId": )" + std::to_string(search_id) + R"(, "journeyId": )" +
         std::to_string(journey_id) + R"(, "ticketClass": )" + std::to_string(ticket_class) +
         R"(, "availableSeats": )" + std::to_string(available_seats) +
         R"(, "price": 49, "stretchIds": [1]})";
}

// An available-seats answer holding the given entries.
inline std::string seat_answer_json(const std::vector<std::string>& seats) {
  // No entries give {"additionalSeats": []}, an answer without seats that still parses.
  return "{\"additionalSeats\": [" + joined(seats) + "]}";
}

}  // namespace test_support
