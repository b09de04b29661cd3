/*
 * Answers the two requests of the booking service. A search reads the form, plans trips, keeps
 * those that begin with a train, and stores their offers under a new search id with a random
 * token, which goes out as a cookie. A seat request names that search in its path, must bring the
 * same token back, and gets the stored seat counts, so a search has to come first. The JSON and
 * HTML are put together as plain strings by the free functions. Searches, id counter and token
 * generator are shared between requests under one mutex.
 */
#include "sample_network_booking.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "sample_network_text.h"
#include "sample_network_timetable.h"
#include "sample_network_trips.h"

namespace demo {
namespace {

constexpr std::string_view kJsonType = "application/json; charset=utf-8";
constexpr std::string_view kHtmlType = "text/html; charset=utf-8";
constexpr std::string_view kDefaultDate = "2020-07-10";
// 13:00 as minutes after midnight, 780; taken when the form's time is missing or unreadable.
constexpr Minute kDefaultTime = Minute{13} * 60;
// Enough to hold every train trip of the planner's answer for the same time.
constexpr std::size_t kTripsSearched = 8;
// A search beyond this number pushes out the one with the lowest id, whose seat requests then get
// the session-expired page.
constexpr std::size_t kSearchesKept = 64;
// In whole units, the same for both classes; tickets, journeys and seat answers all quote it.
constexpr std::uint32_t kSeatReservationPrice = 30;

// Escapes both texts itself, so callers pass them plain.
standin::Answer html_page(int status, std::string_view title, std::string_view text) {
  return {.status = status,
          .headers = {{"Content-Type", std::string(kHtmlType)}},
          .body = "<!DOCTYPE html>\n<html><head><title>" + xml_escaped(title) +
                  "</title></head>\n<body><h1>" + xml_escaped(title) + "</h1><p>" +
                  xml_escaped(text) + "</p></body></html>\n"};
}

// The form wraps its field names: DepartLocation arrives as criteria[0][DepartLocation]. The first
// part with that name wins, and an absent field gives nothing, which is not the same as an empty
// one.
std::optional<std::string> form_value(const standin::RecordedRequest& request,
                                      std::string_view field) {
  const std::string name = "criteria[0][" + std::string(field) + "]";
  for (const standin::Part& part : request.parts) {
    if (part.name == name) return part.content;
  }
  return std::nullopt;
}

std::string spaces_for_plus(std::string text) {
  for (char& c : text) {
    if (c == '+') c = ' ';
  }
  return text;
}

// Takes the text only if all of it is decimal digits that fit 32 bits: 12 is read, while an empty
// text, 12a, -1 and 4294967296 give nothing.
std::optional<std::uint32_t> read_number(std::string_view text) {
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars stops without an error at the first character after the digits, so the end has to
  // be compared too.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value of the cookie `name` in a Cookie header, if it is there.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    // Without a further semicolon the pair was the whole rest, and the emptied header ends the
    // loop.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    // The equals sign must follow the name at once, or a cookie called session2 would pass for
    // session.
    if (pair.starts_with(name) && pair.substr(name.size()).starts_with('=')) {
      // A view into the header, so it is valid only as long as the header's text.
      return pair.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

// Hundredths as a JSON number with a fraction: 9950 is 99.5, 11200 is 112.0.
std::string decimal_text(std::uint32_t hundredths) {
  std::string text = std::to_string(hundredths / 100) + ".";
  const std::uint32_t fraction = hundredths % 100;
  if (fraction == 0) return text + "0";
  // A trailing zero is dropped, so 11250 gives 112.5; a fraction below ten gets a zero in front,
  // so 9905 gives 99.05.
  if (fraction % 10 == 0) return text + std::to_string(fraction / 10);
  return text + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

bool is_train(const PlannedLeg& leg) { return leg.line && leg.line->train; }

// The index is not tested here, so it has to be one that the planner gave.
std::string_view stop_name(int stop) {
  return network_stops()[static_cast<std::size_t>(stop)].name;
}

std::string transport_type_json(const NetworkLine& line) {
  struct Kind {
    int id;
    int family;
    std::string_view icon;
  };
  // Any type other than IC, REG and M ends up as the bus entry.
  const Kind kind = line.type == "IC"    ? Kind{1, 1, "icon-intercity"}
                    : line.type == "REG" ? Kind{2, 1, "icon-regional"}
                    : line.type == "M"   ? Kind{5, 3, "icon-metro"}
                                         : Kind{4, 2, "icon-bus"};
  return "{\"id\": " + std::to_string(kind.id) +
         ", \"transportTypeFamily\": " + std::to_string(kind.family) +
         ", \"iconCssClass\": " + json_string(kind.icon) + "}";
}

// Reads the leg's line without a test, so callers must leave out legs that have none.
std::string stretch_json(const PlannedLeg& leg, std::uint32_t id) {
  return "{\"id\": " + std::to_string(id) + ", \"lineName\": " + json_string(leg.line->name) +
         ", \"transportType\": " + transport_type_json(*leg.line) +
         ", \"departLocation\": " + json_string(stop_name(leg.from)) +
         ", \"departureDate\": " + json_string(offset_date_time_text(leg.departure)) +
         ", \"arriveLocation\": " + json_string(stop_name(leg.to)) +
         ", \"arrivalDate\": " + json_string(offset_date_time_text(leg.arrival)) +
         ", \"status\": 0}";
}

std::string notification_json(std::string_view heading, std::string_view body,
                              std::uint32_t location, std::vector<std::string_view> codes) {
  std::string list;
  for (const std::string_view code : codes) list += (list.empty() ? "" : ", ") + json_string(code);
  return "{\"heading\": " + json_string(heading) + ", \"body\": " + json_string(body) +
         ", \"location\": " + std::to_string(location) + ", \"productCodes\": [" + list + "]}";
}

struct TicketOffer {
  std::uint32_t ticket_class;
  std::uint32_t price;  // whole units
  std::uint32_t seats;
  bool reservation_required;
};

// Writes class 1 as the first-class product and any other number as second class. Prices reach
// decimal_text in hundredths: a price of 102 times 100 is written 102.0, and times 75, a quarter
// off, 76.5, with no floating point involved.
std::string ticket_json(std::uint32_t journey_id, const TicketOffer& offer) {
  const bool first = offer.ticket_class == 1;
  const std::string code = first ? "1K" : "2K";
  const std::string notifications =
      first ? notification_json("Comfort", "Coffee & tea included, served at your seat", 3, {"1K"})
            : "";
  return "{\"journeyId\": " + std::to_string(journey_id) + ", \"code\": " + json_string(code) +
         ", \"ticketName\": " + json_string(first ? "First class" : "Second class") +
         ", \"seatZoneName\": " + json_string(first ? "Comfort zone" : "Quiet zone") +
         ", \"ticketClass\": " + std::to_string(offer.ticket_class) +
         ", \"sortIndex\": " + std::to_string(first ? 2 : 1) +
         ", \"isAvailable\": true, \"isMainProduct\": " + (first ? "false" : "true") +
         ", \"isVisible\": true, \"seatReservationPrice\": " +
         std::to_string(kSeatReservationPrice) +
         ", \"ticketPrice\": " + decimal_text(offer.price * 100) +
         ", \"discountedPrice\": " + decimal_text(offer.price * 75) +
         ", \"ticketCode\": " + json_string(first ? "T1" : "T2") +
         ", \"productName\": " + json_string(first ? "Comfort" : "Standard") +
         ", \"isSeatsSoldOut\": " + (offer.seats == 0 ? "true" : "false") +
         ", \"isReservationRequired\": " + (offer.reservation_required ? "true" : "false") +
         ", \"hasTickets\": true, \"hasSeatReservations\": true, \"seatReservations\": " +
         std::to_string(offer.seats) +
         ", \"seatReservationCode\": " + json_string(first ? "SR1" : "SR2") +
         ", \"productNotifications\": [" + notifications + "]}";
}

// Looks only at the two ends of each leg, so a stop passed during a ride does not count.
bool calls_at(const PlannedTrip& trip, std::string_view name) {
  for (const PlannedLeg& leg : trip) {
    if (stop_name(leg.from) == name || stop_name(leg.to) == name) return true;
  }
  return false;
}

// Free seats follow the departure's minute of the day, so that a demo
// session sees the same numbers every time; some classes are full.
SampleBookingDesk::Offer make_offer(const PlannedTrip& trip, std::uint32_t id) {
  SampleBookingDesk::Offer offer{.id = id};
  // Numbers the legs that have a line from 1, just as journey_json does. The two must stay in
  // step, or the seat answer would name other stretches than the search answer.
  for (const PlannedLeg& leg : trip) {
    if (leg.line)
      offer.stretch_ids.push_back(static_cast<std::uint32_t>(offer.stretch_ids.size() + 1));
  }
  const auto minute = static_cast<std::uint32_t>(trip.front().departure % kMinutesPerDay);
  // Gives 0 to 60 seats. A departure at 13:05 is minute 785: 785 * 7 + 12 is 5507, which leaves 17
  // on division by 61.
  offer.second_class_seats = (minute * 7 + 12) % 61;
  // None when the minute leaves 2 on division by 4, otherwise 1 to 17. Minute 785 leaves 1, so the
  // count is 2355 % 17 + 1 = 10.
  offer.first_class_seats = minute % 4 == 2 ? 0 : (minute * 3) % 17 + 1;
  return offer;
}

// The trip must have at least one leg, as the first and last give the journey's times. Legs
// without a line get no stretch and add nothing to the price, yet they count in journeyTime, which
// runs from the first departure to the last arrival.
std::string journey_json(const PlannedTrip& trip, const SampleBookingDesk::Offer& offer,
                         std::uint32_t search_id, const std::string& base_url) {
  std::string stretches;
  Minute riding = 0;
  bool reservation_required = false;
  std::uint32_t stretch_id = 0;
  for (const PlannedLeg& leg : trip) {
    if (!leg.line) continue;
    stretches +=
        std::string(stretches.empty() ? "" : ",\n      ") + stretch_json(leg, ++stretch_id);
    riding += leg.arrival - leg.departure;
    // A single IC leg is enough to require a reservation on both tickets of the journey.
    reservation_required = reservation_required || leg.line->type == "IC";
  }
  // 24 plus 2 for each minute on board, so 39 minutes cost 102. First class adds half of that,
  // giving 153, and lowestPrice is three quarters in whole numbers: 306 / 4 is 76.
  const auto price = static_cast<std::uint32_t>(24 + 2 * riding);
  const std::string id = std::to_string(offer.id);

  std::string messages;
  if (calls_at(trip, "Harbour")) {
    messages = "{\"heading\": \"Works at Harbour\", \"message\": " +
               json_string(
                   "Track 2 at Harbour is closed; trains use \"track 3\".\nAllow extra "
                   "time.") +
               ", \"url\": " + json_string(base_url + "notices/harbour") + "}";
  }
  std::string notifications = notification_json(
      "Bicycles", "Bicycles travel free on RE trains; book a place on IC trains", 2, {"2K", "1K"});
  if (reservation_required) {
    notifications += ", " + notification_json("Seat reservation",
                                              "Reservation is required on IC 21", 1, {"2K", "1K"});
  }

  const Minute departure = trip.front().departure;
  const Minute arrival = trip.back().arrival;
  // One change fewer than there are rides; the test keeps the unsigned number from wrapping when
  // there is no ride.
  const std::uint32_t shifts = stretch_id > 0 ? stretch_id - 1 : 0;
  return "    {\n      \"id\": " + id + ",\n      \"searchId\": " + std::to_string(search_id) +
         ",\n      \"lowestPrice\": " + std::to_string(price * 3 / 4) +
         ",\n      \"stretches\": [\n      " + stretches + "\n      ],\n" +
         "      \"ticketInstances\": [\n      " +
         ticket_json(offer.id, {2, price, offer.second_class_seats, reservation_required}) +
         ",\n      " +
         ticket_json(offer.id,
                     {1, price + price / 2, offer.first_class_seats, reservation_required}) +
         "\n      ],\n      \"himMessages\": [" + messages +
         "],\n      \"numberShifts\": " + std::to_string(shifts) +
         ",\n      \"arrivalDate\": " + json_string(offset_date_time_text(arrival)) +
         ",\n      \"departureDate\": " + json_string(offset_date_time_text(departure)) +
         ",\n      \"status\": 1" +
         ",\n      \"journeyTime\": " + std::to_string(arrival - departure) +
         ",\n      \"ticketPrice\": " + std::to_string(price) +
         ",\n      \"seatReservationPrice\": " + std::to_string(kSeatReservationPrice) +
         ",\n      \"isAvailable\": true,\n      \"productNotifications\": [" + notifications +
         "]\n    }";
}

// The price given here is that of the reservation, not of the ticket.
std::string seats_json(std::uint32_t search_id, const SampleBookingDesk::Offer& offer,
                       std::uint32_t ticket_class, std::uint32_t seats) {
  std::string stretches;
  for (const std::uint32_t id : offer.stretch_ids) {
    stretches += (stretches.empty() ? "" : ", ") + std::to_string(id);
  }
  return "{\"searchId\": " + std::to_string(search_id) +
         ", \"journeyId\": " + std::to_string(offer.id) +
         ", \"ticketClass\": " + std::to_string(ticket_class) +
         ", \"availableSeats\": " + std::to_string(seats) +
         ", \"price\": " + std::to_string(kSeatReservationPrice) + ", \"stretchIds\": [" +
         stretches + "]}";
}

}  // namespace

SampleBookingDesk::SampleBookingDesk(std::string base_url, std::string base_path)
    : base_url_(std::move(base_url)),
      base_path_(std::move(base_path)),
      tokens_(std::random_device{}()) {}

// Only a form without its two places is refused. Unreadable dates and times fall back to the
// defaults, and unknown stops still open a session, with an empty list of journeys.
standin::Answer SampleBookingDesk::search(const standin::RecordedRequest& request) {
  const auto depart = form_value(request, "DepartLocation");
  const auto arrive = form_value(request, "ArriveLocation");
  if (!depart || !arrive) {
    return html_page(400, "Bad request", "The search form lacks the places to travel between.");
  }
  const std::string date_text = form_value(request, "SearchDate").value_or("");
  // Tries day.month.year, then the ISO form, then the default date. The last must be readable,
  // because the day is used below without a test.
  std::optional<Minute> day = read_short_date(date_text);
  if (!day) day = read_iso_date(date_text);
  if (!day) day = read_iso_date(kDefaultDate);
  const Minute time =
      read_clock_time(form_value(request, "SearchTime").value_or("")).value_or(kDefaultTime);

  std::vector<PlannedTrip> trains;
  const auto origin = stop_by_name(spaces_for_plus(*depart));
  const auto destination = stop_by_name(spaces_for_plus(*arrive));
  if (origin && destination) {
    // The limit applies before the filter, so fewer than eight journeys can remain even when more
    // trains run later.
    for (PlannedTrip& trip : plan_trips(*origin, *destination, *day + time, kTripsSearched)) {
      if (is_train(trip.front())) trains.push_back(std::move(trip));
    }
  }

  std::uint32_t search_id = 0;
  SearchSession session;
  {
    // The counter and the generator change with each search, so both are advanced under the lock.
    // It is released while the JSON is built, which needs no shared data that changes.
    std::lock_guard lock(mutex_);
    search_id = next_search_id_++;
    char token[24];
    // Sixteen hexadecimal digits, padded with zeros, and the terminator fit into the 24
    // characters.
    std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(tokens_()));
    session.token = token;
  }
  std::string journeys;
  for (const PlannedTrip& trip : trains) {
    // Ids start at 1 in each search, so a journey is known only by its search id and its own id
    // together.
    const Offer offer = make_offer(trip, static_cast<std::uint32_t>(session.offers.size() + 1));
    journeys += (journeys.empty() ? "" : ",\n") + journey_json(trip, offer, search_id, base_url_);
    session.offers.push_back(offer);
  }
  // Must be built before the session is moved into the map, after which its token can no longer be
  // relied on.
  const std::string cookie = "session=" + session.token + "; Path=" + base_path_;
  {
    // Stored complete before the answer goes out, so that a seat request following it finds its
    // offers. The map is ordered by id and loses its lowest entries first: counting from 4711, the
    // 65th search is 4775 and drops 4711.
    std::lock_guard lock(mutex_);
    searches_.emplace(search_id, std::move(session));
    while (searches_.size() > kSearchesKept) searches_.erase(searches_.begin());
  }
  return {.headers = {{"Content-Type", std::string(kJsonType)}, {"Set-Cookie", cookie}},
          .body = "[\n  {\n    \"direction\": 1,\n    \"journeys\": [\n" + journeys +
                  "\n    ],\n    \"canSearchEarlier\": true,\n    \"canSearchLater\": true,\n"
                  "    \"searchType\": 1\n  }\n]\n"};
}

standin::Answer SampleBookingDesk::available_seats(const standin::RecordedRequest& request) {
  // journeys/<searchId>/<id>/availableseats below the base path
  std::string_view rest = request.path;
  const std::string prefix = base_path_ + "journeys/";
  constexpr std::string_view kSuffix = "/availableseats";
  if (!rest.starts_with(prefix) || !rest.ends_with(kSuffix)) {
    return html_page(404, "Not found", "There is no such page.");
  }
  // Leaves the part between prefix and suffix, such as 4711/2.
  rest = rest.substr(prefix.size(), rest.size() - prefix.size() - kSuffix.size());
  const std::size_t slash = rest.find('/');
  const auto search_id = read_number(rest.substr(0, slash));
  // A further slash would stay in this piece, and read_number then refuses it.
  const auto journey_id =
      slash == std::string_view::npos ? std::nullopt : read_number(rest.substr(slash + 1));
  if (!search_id || !journey_id) return html_page(404, "Not found", "There is no such page.");

  // Held until the answer is built, because the entry found is used in place and a search on
  // another thread could erase it.
  std::lock_guard lock(mutex_);
  const auto found = searches_.find(*search_id);
  const auto token = cookie_value(request.cookie, "session");
  // A search that is unknown or was dropped, a missing cookie and the token of another search all
  // lead to the same page.
  if (found == searches_.end() || !token || *token != found->second.token) {
    return html_page(403, "Session expired",
                     "Your session has expired. Please search for your journey again.");
  }
  for (const Offer& offer : found->second.offers) {
    if (offer.id != *journey_id) continue;
    return {.headers = {{"Content-Type", std::string(kJsonType)}},
            .body = "{\"additionalSeats\": [\n  " +
                    seats_json(*search_id, offer, 2, offer.second_class_seats) + ",\n  " +
                    seats_json(*search_id, offer, 1, offer.first_class_seats) + "\n]}\n"};
  }
  return html_page(404, "Not found", "The journey is no longer offered.");
}

}  // namespace demo
