/*
 * Describes the records at compile time, so that code which handles any record needs no member
 * list of its own. A specialization pairs the record's printed name with a `visit` that hands a
 * callback one member after another, along with its C++ name and JSON key. The debug rendering
 * uses names and members, while field_keys() collects the keys alone. The callback must accept
 * every member type of the record, which a generic lambda does, and its return value is dropped,
 * so a visitor cannot stop early.
 */
#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>

#include "kolvo/records.h"

namespace kolvo {

// Each record's fields in their one order: the order of the debug rendering,
// of the search for missing keys, and of the values when a record arrives as
// an array. `visit` calls f(field name, JSON key, member) for every field.
template <class Record>
struct RecordFields;

// Lets one `visit` take the record const or not. For a const Journey, Self is `const Journey` and
// the callback sees const members, as in the debug rendering; for a plain one it gets members it
// may assign. A type derived from the record does not match.
template <class Self, class Record>
concept RecordOf = std::same_as<std::remove_const_t<Self>, Record>;

template <>
struct RecordFields<JourneySearchResult> {
  static constexpr std::string_view kName = "JourneySearchResult";
  template <RecordOf<JourneySearchResult> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    // Both names are literals that the compiler does not compare with the member. Renaming a
    // member therefore means changing the first text by hand, and the second only when the JSON
    // itself changes.
    f("direction", "direction", r.direction);
    f("journeys", "journeys", r.journeys);
    f("can_search_earlier", "canSearchEarlier", r.can_search_earlier);
    f("can_search_later", "canSearchLater", r.can_search_later);
    f("search_type", "searchType", r.search_type);
  }
};

template <>
struct RecordFields<Journey> {
  static constexpr std::string_view kName = "Journey";
  template <RecordOf<Journey> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    f("id", "id", r.id);
    f("search_id", "searchId", r.search_id);
    f("lowest_price", "lowestPrice", r.lowest_price);
    f("stretches", "stretches", r.stretches);
    f("ticket_instances", "ticketInstances", r.ticket_instances);
    f("him_messages", "himMessages", r.him_messages);
    f("number_shifts", "numberShifts", r.number_shifts);
    // Arrival comes before departure here, but after it in JourneyStretch. Swapping them to match
    // would exchange the two dates when a journey arrives as an array.
    f("arrival_date", "arrivalDate", r.arrival_date);
    f("departure_date", "departureDate", r.departure_date);
    f("status", "status", r.status);
    f("journey_time", "journeyTime", r.journey_time);
    f("ticket_price", "ticketPrice", r.ticket_price);
    f("seat_reservation_price", "seatReservationPrice", r.seat_reservation_price);
    f("is_available", "isAvailable", r.is_available);
    f("product_notifications", "productNotifications", r.product_notifications);
  }
};

template <>
struct RecordFields<JourneyStretch> {
  static constexpr std::string_view kName = "JourneyStretch";
  template <RecordOf<JourneyStretch> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    f("id", "id", r.id);
    f("line_name", "lineName", r.line_name);
    f("transport_type", "transportType", r.transport_type);
    f("depart_location", "departLocation", r.depart_location);
    f("departure_date", "departureDate", r.departure_date);
    f("arrive_location", "arriveLocation", r.arrive_location);
    f("arrival_date", "arrivalDate", r.arrival_date);
    f("status", "status", r.status);
  }
};

template <>
struct RecordFields<TransportType> {
  static constexpr std::string_view kName = "TransportType";
  template <RecordOf<TransportType> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    // The place of a line counts as much as its text: a field put in front of this one would shift
    // every later value of the array form by one.
    f("id", "id", r.id);
    f("transport_type_family", "transportTypeFamily", r.transport_type_family);
    f("icon_css_class", "iconCssClass", r.icon_css_class);
  }
};

template <>
struct RecordFields<TicketInstance> {
  static constexpr std::string_view kName = "TicketInstance";
  template <RecordOf<TicketInstance> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    f("journey_id", "journeyId", r.journey_id);
    // `code`, `ticket_code` and `seat_reservation_code` are three fields with keys of their own,
    // easy to mix up when editing.
    f("code", "code", r.code);
    f("ticket_name", "ticketName", r.ticket_name);
    f("seat_zone_name", "seatZoneName", r.seat_zone_name);
    f("ticket_class", "ticketClass", r.ticket_class);
    f("sort_index", "sortIndex", r.sort_index);
    f("is_available", "isAvailable", r.is_available);
    f("is_main_product", "isMainProduct", r.is_main_product);
    f("is_visible", "isVisible", r.is_visible);
    f("seat_reservation_price", "seatReservationPrice", r.seat_reservation_price);
    f("ticket_price", "ticketPrice", r.ticket_price);
    f("discounted_price", "discountedPrice", r.discounted_price);
    f("ticket_code", "ticketCode", r.ticket_code);
    f("product_name", "productName", r.product_name);
    f("is_seats_sold_out", "isSeatsSoldOut", r.is_seats_sold_out);
    f("is_reservation_required", "isReservationRequired", r.is_reservation_required);
    f("has_tickets", "hasTickets", r.has_tickets);
    f("has_seat_reservations", "hasSeatReservations", r.has_seat_reservations);
    f("seat_reservations", "seatReservations", r.seat_reservations);
    f("seat_reservation_code", "seatReservationCode", r.seat_reservation_code);
    // The 21st field, the most of any record here and well below the 64 that GivenFields in
    // record_keys.h can mark.
    f("product_notifications", "productNotifications", r.product_notifications);
  }
};

template <>
struct RecordFields<HimMessage> {
  static constexpr std::string_view kName = "HimMessage";
  template <RecordOf<HimMessage> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    f("heading", "heading", r.heading);
    f("message", "message", r.message);
    f("url", "url", r.url);
  }
};

template <>
struct RecordFields<ProductNotification> {
  static constexpr std::string_view kName = "ProductNotification";
  template <RecordOf<ProductNotification> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    f("heading", "heading", r.heading);
    f("body", "body", r.body);
    f("location", "location", r.location);
    f("product_codes", "productCodes", r.product_codes);
  }
};

template <>
struct RecordFields<AvailableSeatResult> {
  static constexpr std::string_view kName = "AvailableSeatResult";
  template <RecordOf<AvailableSeatResult> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    // The only field, so an answer object without "additionalSeats" fails as a missing field, even
    // if it holds other keys.
    f("additional_seats", "additionalSeats", r.additional_seats);
  }
};

template <>
struct RecordFields<AvailableSeats> {
  static constexpr std::string_view kName = "AvailableSeats";
  template <RecordOf<AvailableSeats> Self, class F>
  static constexpr void visit(Self& r, F&& f) {
    // The search comes first here, while Journey starts with its own id. As an array, [4711, 2, 2,
    // 12, 49, [1]] means search 4711, journey 2, ticket class 2, 12 seats, price 49 and stretch 1.
    f("search_id", "searchId", r.search_id);
    f("journey_id", "journeyId", r.journey_id);
    f("ticket_class", "ticketClass", r.ticket_class);
    f("available_seats", "availableSeats", r.available_seats);
    f("price", "price", r.price);
    f("stretch_ids", "stretchIds", r.stretch_ids);
  }
};

// True for types with a specialization above. The general template has no definition, so for a
// std::string the check is simply false instead of an error, which keeps strings and lists out of
// the record overloads. A new specialization must come before the first use of this concept with
// its type.
template <class T>
concept Record = requires {
  RecordFields<T>::kName;
};

}  // namespace kolvo
