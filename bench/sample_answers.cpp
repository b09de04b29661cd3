/*
 * Builds XML and JSON answers by appending text to one string, with values computed from each
 * record's position, so the same arguments give the same bytes on every run. The public functions
 * write the outer document and loop over small append helpers, which put down one leg, stop,
 * stretch, ticket or journey each. Those helpers draw names from three fixed tables by remainder
 * and turn minutes after midnight into times. Nothing is escaped on the way, so literals passed in
 * already carry their XML entities or JSON backslashes. Two functions stand apart: one recodes
 * UTF-8 text to ISO-8859-1, and one fills a trip structure directly without any XML.
 */
#include "sample_answers.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace bench {
namespace {

// The non-ASCII letters here all lie at or below U+00FF, as latin1_from_utf8 requires. A name with
// a character beyond that would come out garbled there.
constexpr std::array<std::string_view, 8> kPlaces = {
    "North Square St.", "Island Quay St.", "Nørreport St.", "Harbour Road 1",
    "Ærø Ferry Quay",   "Købmagergade 12", "Mill Bridge",   "Lighthouse Road",
};
constexpr std::array<std::string_view, 6> kLegNames = {"IC 841", "Bus 5A",  "Re 4521",
                                                       "Walk",   "S=tog A", "Ferry"};
// Runs parallel to kLegNames: append_leg takes the same n modulo each size, so entry 1 pairs "Bus
// 5A" with "BUS". Keep both tables equally long and in the same order, or names and types drift
// apart.
constexpr std::array<std::string_view, 6> kLegTypes = {"IC", "BUS", "REG", "WALK", "S", "F"};

// Wraps around the table, so any index is valid: place(8) is place(0) again.
std::string_view place(std::size_t i) { return kPlaces[i % kPlaces.size()]; }

// "HH:MM" for a count of minutes after midnight.
std::string clock(std::size_t minutes) {
  // The hour wraps at 24 and the minute stays below 60, so two digits always suffice: 1505 minutes
  // give 25 % 24 = 1 and 5, hence "01:05". The day that was passed is lost, so callers with a
  // fixed date must stay below 1440.
  const std::size_t hour = (minutes / 60) % 24;
  const std::size_t minute = minutes % 60;
  std::string text;
  text += static_cast<char>('0' + hour / 10);
  text += static_cast<char>('0' + hour % 10);
  text += ':';
  text += static_cast<char>('0' + minute / 10);
  text += static_cast<char>('0' + minute % 10);
  return text;
}

std::string attribute(std::string_view name, std::string_view value) {
  // The leading space lets calls follow one another directly after an element's name. The value
  // goes in as it stands, so it must already be valid inside double quotes.
  std::string text = " ";
  text += name;
  text += "=\"";
  text += value;
  text += '"';
  return text;
}

void append_leg(std::string& xml, std::size_t trip, std::size_t leg) {
  // Seeds most of the leg's values. Trip 1, leg 0 has n = 7, which gives "Bus 5A", "BUS" (7 % 6 =
  // 1) and "Lighthouse Road" as origin (7 % 8 = 7).
  const std::size_t n = trip * 7 + leg;
  // Lies between 360 (06:00) and 1359 (22:39), so even the arrival 20 minutes later, at most
  // 22:59, falls on the same fixed date. Legs start 25 minutes apart, which leaves 5 minutes for a
  // change until the remainder wraps.
  const std::size_t start = 360 + (trip * 3 + leg * 25) % 1000;
  xml += "    <Leg";
  xml += attribute("name", kLegNames[n % kLegNames.size()]);
  xml += attribute("type", kLegTypes[n % kLegTypes.size()]);
  xml += attribute("index", std::to_string(leg));
  xml += ">\n      <Origin";
  xml += attribute("name", place(n));
  xml += attribute("type", "ST");
  xml += attribute("routeIdx", std::to_string(n % 40));
  xml += attribute("time", clock(start));
  xml += attribute("date", "03.04.24");
  xml += attribute("track", std::to_string(1 + n % 9));
  xml += attribute("rtTime", clock(start + 2));
  xml += attribute("rtDate", "03.04.24");
  // The attribute is present but empty, which a decoder meets differently from a missing one; the
  // destination below has no rt attributes at all.
  xml += attribute("rtTrack", "");
  xml += "/>\n      <Destination";
  // Since n grows by one per leg, this is also the origin of the next leg, so the legs of a trip
  // join up.
  xml += attribute("name", place(n + 1));
  // Legs 3, 7, 11 and so on end at an address instead of a station.
  xml += attribute("type", leg % 4 == 3 ? "ADR" : "ST");
  // The offset comes after the remainder, so the destination's index stays above the origin's: n =
  // 39 gives 39 and 42, not 39 and 2.
  xml += attribute("routeIdx", std::to_string(n % 40 + 3));
  xml += attribute("time", clock(start + 20));
  xml += attribute("date", "03.04.24");
  xml += attribute("track", std::to_string(1 + (n + 3) % 9));
  xml += "/>\n      <Notes text=\"Bicycles &amp; prams allowed; quiet zone in car ";
  xml += std::to_string(n % 12);
  // session_bench.cpp searches for the scheme and host written here and replaces them with its own
  // server's origin. Change them in both places, or the replacement finds nothing and the
  // references keep this host.
  xml +=
      "\"/>\n      <JourneyDetailRef ref=\"https://planner.invalid/bin/rest.exe/"
      "journeyDetail?ref=";
  xml += std::to_string(100000 + n);
  xml += "%2F";
  xml += std::to_string(20000 + trip);
  // The ampersands are XML entities, so the decoded reference holds plain "&" between its
  // parameters. The station number is completed by the next append: leg 0 gives 8600600.
  xml += "&amp;date=03.04.24&amp;station_evaId=8600";
  xml += std::to_string(600 + leg);
  xml +=
      "\"/>\n      <MessageList>\n        <Message>\n          <Header>\n"
      "            Works on the line near ";
  xml += place(n + 2);
  xml += "\n          </Header>\n          <Text>Track ";
  xml += std::to_string(1 + n % 9);
  xml += " is closed until 14:00; use track ";
  xml += std::to_string(1 + (n + 4) % 9);
  xml += ".</Text>\n        </Message>\n      </MessageList>\n    </Leg>\n";
}

void append_stop(std::string& xml, std::size_t i) {
  // Each stop departs one minute after it is reached and the next follows a minute later: stop 1
  // arrives at 05:02 and departs at 05:03, stop 2 arrives at 05:04.
  const std::size_t minutes = 300 + i * 2;
  xml += "  <Stop";
  xml += attribute("name", place(i));
  xml += attribute("x", std::to_string(12565000 + i * 37));
  xml += attribute("y", std::to_string(55673000 - i * 41));
  xml += attribute("routeIdx", std::to_string(i));
  // The run begins at stop 0, so that one has no arrival.
  if (i > 0) {
    xml += attribute("arrTime", clock(minutes));
    xml += attribute("arrDate", "03.04.24");
  }
  xml += attribute("depTime", clock(minutes + 1));
  xml += attribute("depDate", "03.04.24");
  xml += attribute("track", std::to_string(1 + i % 9));
  // Every third stop, from the first on, also reports a real-time departure one minute after the
  // planned one; the others lack both attributes.
  if (i % 3 == 0) {
    xml += attribute("rtDepTime", clock(minutes + 2));
    xml += attribute("rtDepDate", "03.04.24");
  }
  xml += "/>\n";
}

void append_json_field(std::string& json, std::string_view key, std::string_view value, bool quoted,
                       bool last = false) {
  // Writes the key and value without escaping. Numbers, booleans and ready-made literals go in
  // with `quoted` false. The separator is added unless `last` is set, so a caller that goes on
  // with a raw key relies on the comma left here.
  json += '"';
  json += key;
  json += "\": ";
  if (quoted) json += '"';
  json += value;
  if (quoted) json += '"';
  if (!last) json += ", ";
}

// The date and offset are fixed while clock() wraps, so `minutes` must stay below 1440 for the
// moment to be right.
std::string date_time(std::size_t minutes) { return "2024-04-03T" + clock(minutes) + ":00+02:00"; }

void append_notification(std::string& json, std::size_t n) {
  json += "{";
  append_json_field(json, "heading", "Bikes", true);
  // The C++ literal yields a backslash before each inner quote, which is the JSON escape. The
  // decoder therefore has to unescape this string and cannot just copy it.
  append_json_field(json, "body", "Bikes ride free to Ærø on weekdays \\\"off-peak\\\"", true);
  append_json_field(json, "location", std::to_string(n % 5), false);
  json += "\"productCodes\": [\"2K\", \"1K\"]}";
}

void append_stretch(std::string& json, std::size_t n, std::size_t start) {
  json += "      {";
  append_json_field(json, "id", std::to_string(n), false);
  append_json_field(json, "lineName", kLegNames[n % kLegNames.size()], true);
  json += "\"transportType\": {";
  append_json_field(json, "id", std::to_string(n % 7), false);
  append_json_field(json, "transportTypeFamily", std::to_string(n % 3), false);
  // Passed as the last field because the object closes right after it; a trailing comma would make
  // the JSON invalid.
  append_json_field(json, "iconCssClass", "icon-train", true, true);
  json += "}, ";
  append_json_field(json, "departLocation", place(n), true);
  append_json_field(json, "departureDate", date_time(start), true);
  append_json_field(json, "arriveLocation", place(n + 1), true);
  // Each stretch takes 45 minutes. append_journey starts the second one 50 minutes after the
  // first, so it ends at start + 95, matching the journey's own arrivalDate and journeyTime.
  append_json_field(json, "arrivalDate", date_time(start + 45), true);
  append_json_field(json, "status", "0", false, true);
  json += "}";
}

// The prices and counts vary with `variant`: the journey's id for its usual two
// offers, more for one of many.
void append_ticket(std::string& json, std::size_t journey, std::size_t ticket_class,
                   std::size_t variant) {
  json += "      {";
  append_json_field(json, "journeyId", std::to_string(journey), false);
  append_json_field(json, "code", ticket_class == 1 ? "1K" : "2K", true);
  append_json_field(json, "ticketName", ticket_class == 1 ? "First class" : "Second class", true);
  append_json_field(json, "seatZoneName", "Quiet zone", true);
  append_json_field(json, "ticketClass", std::to_string(ticket_class), false);
  append_json_field(json, "sortIndex", std::to_string(ticket_class), false);
  append_json_field(json, "isAvailable", "true", false);
  append_json_field(json, "isMainProduct", ticket_class == 2 ? "true" : "false", false);
  append_json_field(json, "isVisible", "true", false);
  append_json_field(json, "seatReservationPrice", "30", false);
  // The ".5" makes this price a fraction, while discountedPrice is a whole number. Variant 0 gives
  // 99.5, and variant 200 starts over at the same price.
  append_json_field(json, "ticketPrice", std::to_string(99 + variant % 200) + ".5", false);
  append_json_field(json, "discountedPrice", std::to_string(79 + variant % 150), false);
  append_json_field(json, "ticketCode", ticket_class == 1 ? "T1" : "T2", true);
  append_json_field(json, "productName", "Standard", true);
  append_json_field(json, "isSeatsSoldOut", "false", false);
  append_json_field(json, "isReservationRequired", "false", false);
  append_json_field(json, "hasTickets", "true", false);
  append_json_field(json, "hasSeatReservations", "true", false);
  append_json_field(json, "seatReservations", std::to_string(variant % 90), false);
  append_json_field(json, "seatReservationCode", ticket_class == 1 ? "SR1" : "SR2", true);
  json += "\"productNotifications\": [";
  append_notification(json, variant + ticket_class);
  json += "]}";
}

// One journey with `tickets` ticket offers, leaving at `departure` ("HH:MM"
// on 3 April 2024) when one is given.
void append_journey(std::string& json, std::size_t i, std::size_t tickets = 2,
                    std::string_view departure = {}) {
  // At most 1299 (21:39), so the arrival 95 minutes later is no later than 23:14 and stays on the
  // same day.
  const std::size_t start = 300 + (i * 7) % 1000;
  // A given departure goes into the journey's own departureDate only; the stretches and the
  // arrival keep the times derived from `start`.
  const std::string departs =
      departure.empty() ? date_time(start) : "2024-04-03T" + std::string(departure) + ":00+02:00";
  json += "    {\n      ";
  append_json_field(json, "id", std::to_string(i), false);
  append_json_field(json, "searchId", "4711", false);
  append_json_field(json, "lowestPrice", std::to_string(99 + i % 200), false);
  json += "\n      \"stretches\": [\n";
  // Ids 2i and 2i + 1 are unique across journeys, and the second stretch departs from the place
  // where the first arrives.
  append_stretch(json, i * 2, start);
  json += ",\n";
  append_stretch(json, i * 2 + 1, start + 50);
  json += "\n      ],\n      \"ticketInstances\": [\n";
  for (std::size_t t = 0; t < tickets; ++t) {
    if (t > 0) json += ",\n";
    // Two classes, alternating; the prices vary with the offer.
    append_ticket(json, i, 1 + t % 2, i + t / 2);
  }
  json += "\n      ],\n      \"himMessages\": [{";
  append_json_field(json, "heading", "Works", true);
  append_json_field(json, "message", "Buses replace trains north of Harbour.\\nPlan ahead.", true);
  append_json_field(json, "url", "https://example.invalid/works/" + std::to_string(i), true, true);
  json += "}],\n      ";
  append_json_field(json, "numberShifts", "1", false);
  append_json_field(json, "arrivalDate", date_time(start + 95), true);
  append_json_field(json, "departureDate", departs, true);
  append_json_field(json, "status", "1", false);
  append_json_field(json, "journeyTime", "95", false);
  append_json_field(json, "ticketPrice", std::to_string(99 + i % 200), false);
  append_json_field(json, "seatReservationPrice", "-3", false);
  // Journeys 0, 5, 10 and so on are marked unavailable.
  append_json_field(json, "isAvailable", i % 5 == 0 ? "false" : "true", false);
  json += "\n      \"productNotifications\": [";
  append_notification(json, i);
  json += "]\n    }";
}

// A search answer of one result block, its journeys written by `journeys`.
template <class AppendJourneys>
std::string search_answer(AppendJourneys journeys) {
  std::string json = "[\n  {\n    \"direction\": 1,\n    \"journeys\": [\n";
  // The callback writes the array's elements together with the commas between them; none may
  // follow the last.
  journeys(json);
  json +=
      "\n    ],\n    \"canSearchEarlier\": true,\n    \"canSearchLater\": true,\n"
      "    \"searchType\": 1\n  }\n]\n";
  return json;
}

}  // namespace

std::string trip_answer(std::size_t trips, std::size_t legs) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TripList "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"trip.xsd\">\n";
  for (std::size_t trip = 0; trip < trips; ++trip) {
    xml += "  <Trip>\n";
    for (std::size_t leg = 0; leg < legs; ++leg) append_leg(xml, trip, leg);
    xml += "  </Trip>\n";
  }
  xml += "</TripList>\n";
  return xml;
}

std::string journey_detail_answer(std::size_t stops, std::size_t notes) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JourneyDetail "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"detail.xsd\">\n";
  // The notes below apply to a span of six stop indexes each, note i covering i to i + 5, whether
  // or not that many stops were written.
  for (std::size_t i = 0; i < stops; ++i) append_stop(xml, i);
  for (std::size_t i = 0; i < notes; ++i) {
    xml += "  <Note";
    xml += attribute("text", i % 2 == 0 ? "Bicycles allowed" : "Quiet zone &amp; café");
    xml += attribute("routeIdxFrom", std::to_string(i));
    xml += attribute("routeIdxTo", std::to_string(i + 5));
    xml += "/>\n";
  }
  xml +=
      "  <MessageList>\n    <Message>\n      <Header>Works</Header>\n"
      "      <Text>Track 5 is closed</Text>\n    </Message>\n  </MessageList>\n"
      "</JourneyDetail>\n";
  return xml;
}

std::string journey_search_answer(std::size_t journeys) {
  return search_answer([&](std::string& json) {
    for (std::size_t i = 0; i < journeys; ++i) {
      // The comma goes before each journey but the first, so zero journeys leave an empty array
      // and no stray separator.
      if (i > 0) json += ",\n";
      append_journey(json, i);
    }
  });
}

std::string ticket_offers_answer(std::size_t tickets, std::string_view departure) {
  // The captures by reference are sound because search_answer runs the callback before it returns.
  // An empty `departure` falls back to the generated time, 05:00 for journey 0.
  return search_answer([&](std::string& json) { append_journey(json, 0, tickets, departure); });
}

std::string available_seats_answer(std::size_t entries) {
  std::string json = "{\"additionalSeats\": [";
  for (std::size_t i = 0; i < entries; ++i) {
    json += i == 0 ? "\n  {" : ",\n  {";
    append_json_field(json, "searchId", "4711", false);
    append_json_field(json, "journeyId", std::to_string(i % 40), false);
    append_json_field(json, "ticketClass", std::to_string(1 + i % 2), false);
    append_json_field(json, "availableSeats", std::to_string(i % 300), false);
    // Every third price has a fraction: entry 0 costs 49.5, entry 1 costs 50.
    append_json_field(json, "price", std::to_string(49 + i % 60) + (i % 3 == 0 ? ".5" : ""), false);
    json += "\"stretchIds\": [";
    json += std::to_string(1 + i % 7);
    // Even entries list two neighbouring stretches and odd ones a single stretch: entry 0 gives
    // [1, 2], entry 1 gives [2].
    if (i % 2 == 0) json += ", " + std::to_string(2 + i % 7);
    json += "]}";
  }
  json += "\n]}\n";
  return json;
}

std::string latin1_from_utf8(const std::string& utf8) {
  std::string out;
  // Two input bytes become one and ASCII stays as it is, so the output never outgrows the input.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // ASCII is copied unchanged. So is a last byte with nothing after it, which keeps the read of
    // the next byte inside the string.
    if (byte < 0x80 || i + 1 >= utf8.size()) {
      out += static_cast<char>(byte);
      continue;
    }
    // Two-byte sequences only: the samples hold nothing beyond U+00FF.
    const auto next = static_cast<unsigned char>(utf8[++i]);
    // Joins the low five bits of the first byte with the low six of the second: "ø" is C3 B8, so 3
    // << 6 is C0, and with 38 it gives F8.
    out += static_cast<char>(((byte & 0x1F) << 6) | (next & 0x3F));
  }
  return out;
}

vendra::Trip long_trip(std::size_t legs) {
  vendra::Trip trip;
  for (std::size_t i = 0; i < legs; ++i) {
    vendra::Leg leg;
    leg.name = std::string(kLegNames[i % kLegNames.size()]);
    leg.type = vendra::LegType::BUS;
    leg.Origin.name = std::string(place(i));
    // Legs start 7 minutes apart and last 6: leg 1 runs from 06:07 to 06:13. Up to 154 legs stay
    // within the one date used.
    leg.Origin.time = clock(360 + i * 7);
    leg.Origin.date = "03.04.24";
    leg.Destination.name = std::string(place(i + 1));
    leg.Destination.time = clock(360 + i * 7 + 6);
    leg.Destination.date = "03.04.24";
    trip.push_back(std::move(leg));
  }
  return trip;
}

}  // namespace bench
