/*
 * Answers the three planner requests from the fixed timetable: a place search, a trip search and
 * the details of one run, each written out as XML text. The requests build on each other: a search
 * yields stop ids, trips takes two of them, and each ride it returns carries a reference that
 * journey_detail can resolve. That reference is written by journey_id and taken apart by
 * read_run_id, so the two must change together. Nothing is remembered between requests; the id
 * alone is enough to find the run again. Times stay minutes since 1970 until clock_text and
 * short_date_text write them.
 */
#include "sample_network_planner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sample_network_clock.h"
#include "sample_network_text.h"
#include "sample_network_timetable.h"
#include "sample_network_trips.h"

namespace demo {
namespace {

constexpr std::string_view kXmlType = "text/xml; charset=utf-8";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::size_t kTripsPerAnswer = 4;
// Minutes after midnight, added to the first minute of the day asked for.
constexpr Minute kDefaultTime = Minute{8} * 60;
// Must be a date that read_short_date accepts: trips dereferences the result without a check, and
// does so even when the request brings its own date.
constexpr std::string_view kDefaultDate = "10.07.20";
// The place text that keeps the planner busy, for trying out cancelling.
constexpr std::string_view kStalledPlace = "stalled";
constexpr std::chrono::seconds kStall{60};

// Callers pass the root element only; the XML declaration is put in front here, so a body that
// brought its own would have two.
standin::Answer xml_answer(std::string body, int status = 200) {
  return {.status = status,
          .headers = {{"Content-Type", std::string(kXmlType)}},
          .body = std::string(kDeclaration) + body};
}

// The first parameter of that name wins. An absent parameter and an empty one give the same empty
// string, which the readers below turn into "no value".
std::string query_value(const standin::RecordedRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return {};
}

// Accepts a number only if it fills the whole text: "12a" stops at the "a" and is refused, as are
// leading blanks, a plus sign and values too large for 64 bits. A minus sign is allowed.
std::optional<std::int64_t> read_integer(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Strips blanks and tabs at both ends. The result points into the argument, which has to outlive
// it. For " Tower " first is 1 and the last letter is at 5, so 5 - 1 + 1 = 5 characters remain.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 0 for a name that begins with the text, 1 for one with a later word that
// does, 2 for one that holds it elsewhere.
std::optional<int> match_rank(std::string_view name, const std::string& folded_text) {
  // Only the name is folded here; the search text must come folded and not empty, since every name
  // begins with an empty text. "har" finds "Harbour" with rank 0, "bath" finds "Harbour Bath" with
  // 1, and "our" finds "Harbour" with 2.
  const std::string folded = ascii_folded(name);
  if (folded.starts_with(folded_text)) return 0;
  if (folded.find(" " + folded_text) != std::string::npos) return 1;
  if (folded.find(folded_text) != std::string::npos) return 2;
  return std::nullopt;
}

// Indexes of the entries whose names match, best first, in table order
// within a rank.
template <class Entry>
std::vector<std::size_t> ranked(std::span<const Entry> entries, const std::string& folded_text) {
  std::vector<std::pair<int, std::size_t>> found;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (const auto rank = match_rank(entries[i].name, folded_text)) found.emplace_back(*rank, i);
  }
  // Compares ranks alone, so it is the stable sort that keeps table order among equals: "tower"
  // offers Tower Hill, Tower Green and Tower Pier in that order.
  std::ranges::stable_sort(found, {}, &std::pair<int, std::size_t>::first);
  std::vector<std::size_t> indexes;
  for (const auto& [rank, index] : found) indexes.push_back(index);
  return indexes;
}

std::string location_xml(std::string_view place_text) {
  const std::string folded = ascii_folded(trimmed(place_text));
  std::string xml = "<LocationList>\n";
  // A blank text gets an empty list; without this test it would match every stop and place.
  if (!folded.empty()) {
    const auto stops = network_stops();
    for (const std::size_t i : ranked(stops, folded)) {
      xml += "  <StopLocation" + xml_attribute("name", stops[i].name) +
             xml_attribute("x", std::to_string(stops[i].x)) +
             xml_attribute("y", std::to_string(stops[i].y)) +
             xml_attribute("id", std::to_string(stops[i].id)) + "/>\n";
    }
    // Places carry a type but no id, so they cannot be the origin or destination of a trip
    // request.
    const auto places = network_places();
    for (const std::size_t i : ranked(places, folded)) {
      xml += "  <CoordLocation" + xml_attribute("name", places[i].name) +
             xml_attribute("x", std::to_string(places[i].x)) +
             xml_attribute("y", std::to_string(places[i].y)) +
             xml_attribute("type", places[i].type) + "/>\n";
    }
  }
  return xml + "</LocationList>\n";
}

std::string journey_id(const PlannedLeg& leg) {
  return std::string(leg.line->key) + "." + std::to_string(leg.direction) + "." +
         std::to_string(leg.run_start);
}

// Serves both trip legs and journey details, which differ only in indent. The escaping matters:
// Bus 350S has a message with "&" in its header.
std::string messages_xml(const std::vector<LineMessage>& messages, std::string_view indent) {
  std::string xml = std::string(indent) + "<MessageList>\n";
  for (const LineMessage& message : messages) {
    xml += std::string(indent) + "  <Message><Header>" + xml_escaped(message.header) +
           "</Header><Text>" + xml_escaped(message.text) + "</Text></Message>\n";
  }
  return xml + std::string(indent) + "</MessageList>\n";
}

// Origin or Destination of a leg, planned and, where the run reports live,
// real-time.
std::string leg_end_xml(std::string_view element, const PlannedLeg& leg, bool origin) {
  const int stop = origin ? leg.from : leg.to;
  const Minute at = origin ? leg.departure : leg.arrival;
  std::string xml = "      <" + std::string(element) +
                    xml_attribute("name", network_stops()[static_cast<std::size_t>(stop)].name) +
                    xml_attribute("type", "ST");
  // The position of the call in the direction travelled, the same number that stop_xml writes, so
  // a leg's ends can be found among the stops of its journey detail.
  const int route_idx = origin ? leg.board : leg.alight;
  if (leg.line) xml += xml_attribute("routeIdx", std::to_string(route_idx));
  xml += xml_attribute("time", clock_text(at)) + xml_attribute("date", short_date_text(at));
  // A walk ends here: it has no track or live data, and the lines below dereference leg.line.
  if (!leg.line) return xml + "/>\n";

  const RunCall call = run_calls(*leg.line, leg.direction)[static_cast<std::size_t>(route_idx)];
  if (!call.track.empty()) xml += xml_attribute("track", call.track);
  // The date is taken from the delayed time as well, so a 23:59 departure one minute late shows
  // 00:00 with the next day's date.
  if (const auto live = real_time(*leg.line, leg.direction, leg.run_start, route_idx)) {
    xml += xml_attribute("rtTime", clock_text(at + live->delay)) +
           xml_attribute("rtDate", short_date_text(at + live->delay));
    if (!live->track.empty()) xml += xml_attribute("rtTrack", live->track);
  }
  return xml + "/>\n";
}

std::string leg_xml(const PlannedLeg& leg, const std::string& detail_url) {
  // A leg without a line is a walk; it gets its length as a note and no journey reference.
  if (!leg.line) {
    return "    <Leg name=\"Walk\" type=\"WALK\">\n" + leg_end_xml("Origin", leg, true) +
           leg_end_xml("Destination", leg, false) + "      <Notes" +
           xml_attribute("text", "Walk " + std::to_string(leg.metres) + " m") + "/>\n" +
           "    </Leg>\n";
  }
  std::string xml = "    <Leg" + xml_attribute("name", leg.line->name) +
                    xml_attribute("type", leg.line->type) + ">\n" +
                    leg_end_xml("Origin", leg, true) + leg_end_xml("Destination", leg, false);
  if (!leg.line->leg_note.empty()) {
    xml += "      <Notes" + xml_attribute("text", leg.line->leg_note) + "/>\n";
  }
  // The URL already ends in "?id=", so appending the id completes it; xml_attribute escapes the
  // whole.
  xml += "      <JourneyDetailRef" + xml_attribute("ref", detail_url + journey_id(leg)) + "/>\n";
  if (!leg.line->messages.empty()) xml += messages_xml(leg.line->messages, "      ");
  return xml + "    </Leg>\n";
}

// What a journey-detail id names: line, direction and run start.
struct RunId {
  // Points into the static line table, so it stays valid after the id text it was read from is
  // gone.
  const NetworkLine* line = nullptr;
  int direction = 0;
  Minute start = 0;
};

// Splits at the first two dots and leaves the rest to read_integer, which refuses a further dot.
// The result is empty unless the id names a known line, a direction of 0 or 1 and a minute at
// which that line really starts.
std::optional<RunId> read_run_id(std::string_view id) {
  const std::size_t first = id.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = id.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view key = id.substr(0, first);
  const std::string_view direction = id.substr(first + 1, second - first - 1);
  const auto start = read_integer(id.substr(second + 1));
  // Besides refusing odd ids, this keeps the direction within the two entries of first_start.
  if (!start || (direction != "0" && direction != "1")) return std::nullopt;
  for (const NetworkLine& line : network_lines()) {
    if (line.key != key) continue;
    const int dir = direction == "0" ? 0 : 1;
    // RE 14 runs forward every 20 minutes, so 26572801 passes while 26572802 names no run.
    if (!is_run_start(line, dir, *start)) return std::nullopt;
    return RunId{&line, dir, *start};
  }
  return std::nullopt;
}

std::string stop_xml(const RunId& run, const RunCall& call, int route_idx) {
  const NetworkStop& stop = network_stops()[static_cast<std::size_t>(call.stop)];
  std::string xml = "  <Stop" + xml_attribute("name", stop.name) +
                    xml_attribute("x", std::to_string(stop.x)) +
                    xml_attribute("y", std::to_string(stop.y)) +
                    xml_attribute("routeIdx", std::to_string(route_idx));
  // Call times are offsets from the run start. The first call has no arrival and the last no
  // departure, and their attributes are left out rather than written empty.
  if (call.arrival) {
    const Minute at = run.start + *call.arrival;
    xml += xml_attribute("arrTime", clock_text(at)) + xml_attribute("arrDate", short_date_text(at));
  }
  if (call.departure) {
    const Minute at = run.start + *call.departure;
    xml += xml_attribute("depTime", clock_text(at)) + xml_attribute("depDate", short_date_text(at));
  }
  if (!call.track.empty()) xml += xml_attribute("track", call.track);
  // One delay per call shifts arrival and departure alike, so a late run keeps its planned waiting
  // time at the stop.
  if (const auto live = real_time(*run.line, run.direction, run.start, route_idx)) {
    if (call.arrival) {
      const Minute at = run.start + *call.arrival + live->delay;
      xml += xml_attribute("rtArrTime", clock_text(at)) +
             xml_attribute("rtArrDate", short_date_text(at));
    }
    if (call.departure) {
      const Minute at = run.start + *call.departure + live->delay;
      xml += xml_attribute("rtDepTime", clock_text(at)) +
             xml_attribute("rtDepDate", short_date_text(at));
    }
    if (!live->track.empty()) xml += xml_attribute("rtTrack", live->track);
  }
  return xml + "/>\n";
}

}  // namespace

standin::Answer SamplePlanner::locations(const standin::RecordedRequest& request) const {
  const std::string place = query_value(request, "input");
  standin::Answer answer = xml_answer(location_xml(place));
  // Compared after the same trimming and folding as the search, so " Stalled " counts too. Only
  // the delay is added: the list is empty anyway, as no stop or place has this word in its name.
  if (ascii_folded(trimmed(place)) == kStalledPlace) answer.delay = kStall;
  return answer;
}

standin::Answer SamplePlanner::trips(const standin::RecordedRequest& request) const {
  const auto origin_id = read_integer(query_value(request, "originId"));
  const auto destination_id = read_integer(query_value(request, "destId"));
  const auto origin = origin_id ? stop_by_id(*origin_id) : std::nullopt;
  const auto destination = destination_id ? stop_by_id(*destination_id) : std::nullopt;
  // Missing, unreadable and unknown stop ids all give an empty list with status 200, the same
  // answer as a search that finds no trips.
  if (!origin || !destination) return xml_answer("<TripList/>\n");

  // Date and time fall back separately: a request with only a time is planned for that time on the
  // default date.
  const Minute day =
      read_short_date(query_value(request, "date")).value_or(*read_short_date(kDefaultDate));
  const Minute time = read_clock_time(query_value(request, "time")).value_or(kDefaultTime);
  const auto trips = plan_trips(*origin, *destination, day + time, kTripsPerAnswer);
  if (trips.empty()) return xml_answer("<TripList/>\n");

  std::string xml = "<TripList>\n";
  for (const PlannedTrip& trip : trips) {
    xml += "  <Trip>\n";
    for (const PlannedLeg& leg : trip) xml += leg_xml(leg, detail_url_);
    xml += "  </Trip>\n";
  }
  return xml_answer(xml + "</TripList>\n");
}

standin::Answer SamplePlanner::journey_detail(const standin::RecordedRequest& request) const {
  const auto run = read_run_id(query_value(request, "id"));
  // Unlike a fruitless trip search, an id that names no run is answered with status 404.
  if (!run) return xml_answer("<JourneyDetail error=\"unknown journey\"/>\n", 404);

  const std::vector<RunCall> calls = run_calls(*run->line, run->direction);
  std::string xml = "<JourneyDetail>\n";
  // The loop index serves as the routeIdx and must follow the order of run_calls, since real_time
  // looks the call up by it.
  for (std::size_t i = 0; i < calls.size(); ++i)
    xml += stop_xml(*run, calls[i], static_cast<int>(i));
  const std::string last = std::to_string(calls.size() - 1);
  // With the three calls of Bus 350S, the first note covers 0 to 2 and the second 0 to 1. The
  // subtraction is unsigned and needs at least two calls, which every line in the table has.
  for (std::size_t i = 0; i < run->line->run_notes.size(); ++i) {
    // The first note holds for the whole run, the others up to the last stop
    // but one.
    const std::string to = i == 0 ? last : std::to_string(calls.size() - 2);
    xml += "  <Note" + xml_attribute("text", run->line->run_notes[i]) +
           xml_attribute("routeIdxFrom", "0") + xml_attribute("routeIdxTo", to) + "/>\n";
  }
  if (!run->line->messages.empty()) xml += messages_xml(run->line->messages, "  ");
  return xml_answer(xml + "</JourneyDetail>\n");
}

}  // namespace demo
