/*
 * Plain value types that hold the decoded answers of the booking service. A search answer nests
 * from JourneySearchResult through Journey to its stretches, ticket offers and messages; a seats
 * answer is an AvailableSeatResult around AvailableSeats entries. Parents own their children by
 * value, so copying a journey copies the whole tree, and equality compares it member by member.
 * The decoder rejects an object with a missing field, so the defaults here are starting values and
 * do not mark a key left out of an answer.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "kolvo/values.h"

namespace kolvo {

struct TransportType {
  std::uint32_t id = 0;
  std::uint32_t transport_type_family = 0;
  std::string icon_css_class;
  bool operator==(const TransportType&) const = default;
};

struct JourneyStretch {
  std::uint32_t id = 0;
  std::string line_name;
  TransportType transport_type;
  std::string depart_location;
  DateTime departure_date;
  std::string arrive_location;
  DateTime arrival_date;
  std::uint32_t status = 0;
  // DateTime is compared field by field, offset included: 13:00+02:00 and 11:00+00:00 are the same
  // instant but make two stretches unequal.
  bool operator==(const JourneyStretch&) const = default;
};

struct ProductNotification {
  std::string heading;
  std::string body;
  std::uint32_t location = 0;
  // An empty JSON array gives an empty vector; an object without this key is a decoding error.
  std::vector<std::string> product_codes;
  bool operator==(const ProductNotification&) const = default;
};

struct TicketInstance {
  std::uint32_t journey_id = 0;
  std::string code;
  std::string ticket_name;
  std::string seat_zone_name;
  std::uint32_t ticket_class = 0;
  std::uint32_t sort_index = 0;
  bool is_available = false;
  bool is_main_product = false;
  bool is_visible = false;
  // A fresh Number holds the unsigned whole number 0. Equality looks at the form as well as the
  // amount, so a price written 129 differs from one written 129.0.
  Number seat_reservation_price;
  Number ticket_price;
  Number discounted_price;
  std::string ticket_code;
  std::string product_name;
  bool is_seats_sold_out = false;
  bool is_reservation_required = false;
  bool has_tickets = false;
  bool has_seat_reservations = false;
  std::uint32_t seat_reservations = 0;
  std::string seat_reservation_code;
  std::vector<ProductNotification> product_notifications;
  bool operator==(const TicketInstance&) const = default;
};

struct HimMessage {
  std::string heading;
  std::string message;
  std::string url;
  bool operator==(const HimMessage&) const = default;
};

struct Journey {
  // Both numbers name the journey in the path of a seats request: id 1 and search_id 2 give
  // journeys/2/1/availableseats.
  std::uint32_t id = 0;
  std::uint32_t search_id = 0;
  Number lowest_price;
  std::vector<JourneyStretch> stretches;
  std::vector<TicketInstance> ticket_instances;
  std::vector<HimMessage> him_messages;
  std::uint8_t number_shifts = 0;
  // Arrival stands before departure here, the reverse of JourneyStretch; both have one type, so
  // values given by position in the wrong order would still compile.
  DateTime arrival_date;
  DateTime departure_date;
  std::uint32_t status = 0;
  std::uint32_t journey_time = 0;
  Number ticket_price;
  Number seat_reservation_price;
  bool is_available = false;
  std::vector<ProductNotification> product_notifications;
  bool operator==(const Journey&) const = default;
};

struct JourneySearchResult {
  std::uint8_t direction = 0;
  std::vector<Journey> journeys;
  bool can_search_earlier = false;
  bool can_search_later = false;
  std::uint8_t search_type = 0;
  bool operator==(const JourneySearchResult&) const = default;
};

struct AvailableSeats {
  std::uint32_t search_id = 0;
  std::uint32_t journey_id = 0;
  std::uint32_t ticket_class = 0;
  std::uint32_t available_seats = 0;
  Number price;
  std::vector<std::uint32_t> stretch_ids;
  bool operator==(const AvailableSeats&) const = default;
};

struct AvailableSeatResult {
  // fetch_available_seats moves this list out and returns it without the wrapper.
  std::vector<AvailableSeats> additional_seats;
  bool operator==(const AvailableSeatResult&) const = default;
};

// One-line debug renderings: Journey { id: 1, search_id: 2, … }
std::string debug_string(const Journey& journey);
std::string debug_string(const JourneyStretch& stretch);
std::string debug_string(const TransportType& transport_type);
std::string debug_string(const TicketInstance& ticket);
std::string debug_string(const HimMessage& message);
std::string debug_string(const ProductNotification& notification);
std::string debug_string(const AvailableSeats& seats);
std::string debug_string(const std::vector<AvailableSeats>& seats);

// The same renderings written to `out` in pieces as they are made, never
// held whole first: a long list of ticket offers or seats is as long as its
// answer.
void write_debug(std::ostream& out, const Journey& journey);
void write_debug(std::ostream& out, const JourneyStretch& stretch);
void write_debug(std::ostream& out, const TransportType& transport_type);
void write_debug(std::ostream& out, const TicketInstance& ticket);
void write_debug(std::ostream& out, const HimMessage& message);
void write_debug(std::ostream& out, const ProductNotification& notification);
void write_debug(std::ostream& out, const AvailableSeats& seats);
void write_debug(std::ostream& out, const std::vector<AvailableSeats>& seats);

}  // namespace kolvo
