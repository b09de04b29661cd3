#include "vendra/xml_decode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "element_reader.h"
#include "prefetch.h"
#include "record_readers.h"
#include "root_readers.h"

namespace vendra {
namespace {

using Reader = ElementReader;

// Each builds the reader that fills one record from its element. The record
// stays where it is until the reader ends.
Reader read(LegLocation& out);
Reader read(LegNote& out);
Reader read(JourneyDetailRef& out);
Reader read(Message& out);
Reader read(MessageList& out);
Reader read(Leg& out);
Reader read(Trip& out);
Reader read(TripList& out);
Reader read(StopLocation& out);
Reader read(CoordLocation& out);
Reader read(LocationList& out, bool allow_none);
Reader read(Stop& out);
Reader read(Note& out);
Reader read(JourneyDetail& out);

// The reader of the nested record in member M of a record, made room for
// first when the member is optional.
template <auto M>
Reader open_member(void* record) {
  auto& slot = static_cast<rules::RecordOf<M>*>(record)->*M;
  if constexpr (rules::kIsOptional<rules::TypeOf<M>>) {
    return read(slot.emplace());
  } else {
    return read(slot);
  }
}

// A new last entry of `entries`. The room of the entry after it is asked
// for meanwhile: records are large, and their memory written cold stalls
// the reading of each entry.
template <class Entries>
typename Entries::reference new_entry(Entries& entries) {
  auto& entry = entries.emplace_back();
  if constexpr (requires { entries.capacity(); }) {
    if (entries.size() < entries.capacity()) {
      prefetch_for_write(entries.data() + entries.size(), sizeof(entry));
    }
  }
  return entry;
}

// The reader of a new last entry of the list in member M of a record.
template <auto M>
Reader open_entry(void* record) {
  return read(new_entry(static_cast<rules::RecordOf<M>*>(record)->*M));
}

// The shortest element a run's entry can be written as, "<Note/>" say;
// every entry of the runs read is longer, as it needs some attribute.
constexpr std::size_t kShortestEntry = 7;
// At most this much is set aside for a run at once, however long the answer.
constexpr std::size_t kMostRoomAtOnce = std::size_t{8} << 20;

// Room for the entries of the run in member M expected after the first,
// from its size, so that a long run's large entries are not moved as the
// list grows. Every entry after the first is taken to be as large as the
// first, which sizes the room by the answer's own size: a short first entry
// followed by anything else but entries wastes no more room than an answer
// of that size made of such entries would use, and never more than
// kMostRoomAtOnce.
template <auto M>
void expect_entries(void* record, std::size_t first_entry_size, std::size_t size_left) {
  auto& entries = static_cast<rules::RecordOf<M>*>(record)->*M;
  using Entry = typename rules::TypeOf<M>::value_type;
  const std::size_t expected =
      entries.size() + size_left / std::max(first_entry_size, kShortestEntry);
  entries.reserve(std::min(expected, kMostRoomAtOnce / sizeof(Entry)));
}

template <auto M>
constexpr FieldRule nested(RuleName name) {
  return element<M, &open_member<M>>(name);
}

// A list that can make room ahead is told how many entries to expect; one
// whose entries never move (the stops) needs no telling.
template <auto M>
constexpr FieldRule entries(RuleName name) {
  if constexpr (requires(rules::TypeOf<M> & list) { list.reserve(1); }) {
    return run<&open_entry<M>, &expect_entries<M>>(name);
  } else {
    return run<&open_entry<M>>(name);
  }
}

// A trip's legs are few and large, and the trips many, so a trip holds no
// room it does not use. The trips of one answer mostly have as many legs as
// the trip before them: a new trip gets room for that many at once. Past
// it a trip grows one leg at a time up to this many, and past that (an odd
// answer) by doubling; room left over is given back at its end.
constexpr std::size_t kLegsGrownOneByOne = 16;

// Every child element of a list's element is one entry, whatever its name.
template <class List>
ElementReader::Child add_entry(void* list, std::string_view /*local_name*/) {
  auto& entries = *static_cast<List*>(list);
  if constexpr (std::is_same_v<List, Trip>) {
    if (entries.size() == entries.capacity() && entries.size() < kLegsGrownOneByOne) {
      entries.reserve(entries.size() + 1);
    }
  } else if constexpr (std::is_same_v<List, TripList>) {
    const std::size_t legs_before = entries.empty() ? 0 : entries.back().size();
    auto& trip = new_entry(entries);
    trip.reserve(legs_before);
    return read(trip);
  }
  return read(new_entry(entries));
}

void end_trip(void* list) {
  auto& legs = *static_cast<Trip*>(list);
  if (legs.capacity() > legs.size()) legs.shrink_to_fit();
}

constexpr std::string_view kNoLocations = "location list without locations";
constexpr std::string_view kUnknownLocation = "`, expected StopLocation or CoordLocation";

ElementReader::Child add_location(void* list, std::string_view name) {
  auto& out = *static_cast<LocationList*>(list);
  if (name == "StopLocation") {
    return read(std::get<StopLocation>(out.emplace_back(std::in_place_type<StopLocation>)));
  }
  if (name == "CoordLocation") {
    return read(std::get<CoordLocation>(out.emplace_back(std::in_place_type<CoordLocation>)));
  }
  return base::fail(
      XmlError{"unknown location `" + std::string(name) + std::string(kUnknownLocation)});
}

// As add_location, keeping the first stop only.
ElementReader::Child add_first_stop(void* list, std::string_view name) {
  auto& out = *static_cast<FirstStop*>(list);
  if (name == "StopLocation") {
    if (!out.stop) return read(out.stop.emplace());
    return read(out.scratch.emplace<StopLocation>());
  }
  if (name == "CoordLocation") return read(out.scratch.emplace<CoordLocation>());
  return base::fail(
      XmlError{"unknown location `" + std::string(name) + std::string(kUnknownLocation)});
}

// The name of the stop read last goes to the list once its element ended.
void keep_stop_name(StopNames& out) {
  if (!out.stop_pending) return;
  out.stop_pending = false;
  out.names.push_back(std::move(out.scratch_stop.name));
}

void end_stop_names(void* list) { keep_stop_name(*static_cast<StopNames*>(list)); }

// As add_location, keeping the stops' names only.
ElementReader::Child add_stop_name(void* list, std::string_view name) {
  auto& out = *static_cast<StopNames*>(list);
  keep_stop_name(out);
  if (name == "StopLocation") {
    out.scratch_stop = StopLocation{};
    out.stop_pending = true;
    return read(out.scratch_stop);
  }
  if (name == "CoordLocation") return read(out.scratch_coord = CoordLocation{});
  return base::fail(
      XmlError{"unknown location `" + std::string(name) + std::string(kUnknownLocation)});
}

// Each record's fields, in declaration order: the order in which a missing
// one is looked for.
constexpr FieldRule kLegLocation[] = {
    value<&LegLocation::name>("name"),         value<&LegLocation::type>("type"),
    value<&LegLocation::routeIdx>("routeIdx"), value<&LegLocation::time>("time"),
    value<&LegLocation::date>("date"),         value<&LegLocation::track>("track"),
    value<&LegLocation::rtTime>("rtTime"),     value<&LegLocation::rtDate>("rtDate"),
    value<&LegLocation::rtTrack>("rtTrack"),
};
constexpr FieldRule kLegNote[] = {value<&LegNote::text>("text")};
constexpr FieldRule kJourneyDetailRef[] = {value<&JourneyDetailRef::ref>("ref")};
constexpr FieldRule kMessage[] = {value<&Message::Header>("Header"), value<&Message::Text>("Text")};
constexpr FieldRule kLeg[] = {
    value<&Leg::name>("name"),
    value<&Leg::type>("type"),
    nested<&Leg::Origin>("Origin"),
    nested<&Leg::Destination>("Destination"),
    nested<&Leg::Notes>("Notes"),
    nested<&Leg::JourneyDetailRef>("JourneyDetailRef"),
    nested<&Leg::MessageList>("MessageList"),
};
constexpr FieldRule kStopLocation[] = {
    value<&StopLocation::name>("name"),
    value<&StopLocation::x>("x"),
    value<&StopLocation::y>("y"),
    value<&StopLocation::id>("id"),
};
constexpr FieldRule kCoordLocation[] = {
    value<&CoordLocation::name>("name"),
    value<&CoordLocation::x>("x"),
    value<&CoordLocation::y>("y"),
    value<&CoordLocation::type>("type"),
};
constexpr FieldRule kStop[] = {
    value<&Stop::name>("name"),
    value<&Stop::x>("x"),
    value<&Stop::y>("y"),
    value<&Stop::routeIdx>("routeIdx"),
    value<&Stop::depTime>("depTime"),
    value<&Stop::depDate>("depDate"),
    value<&Stop::arrTime>("arrTime"),
    value<&Stop::arrDate>("arrDate"),
    value<&Stop::track>("track"),
    value<&Stop::rtDepTime>("rtDepTime"),
    value<&Stop::rtDepDate>("rtDepDate"),
    value<&Stop::rtArrTime>("rtArrTime"),
    value<&Stop::rtArrDate>("rtArrDate"),
    value<&Stop::rtTrack>("rtTrack"),
};
constexpr FieldRule kNote[] = {
    value<&Note::text>("text"),
    value<&Note::routeIdxFrom>("routeIdxFrom"),
    value<&Note::routeIdxTo>("routeIdxTo"),
};
constexpr FieldRule kJourneyDetail[] = {
    entries<&JourneyDetail::Stop>("Stop"),
    entries<&JourneyDetail::Note>("Note"),
    nested<&JourneyDetail::MessageList>("MessageList"),
};

// The fields a record cannot do without, one bit each.
template <std::size_t N>
constexpr std::uint32_t required_fields(const FieldRule (&rules)[N]) {
  std::uint32_t required = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (rules[i].required) required |= std::uint32_t{1} << i;
  }
  return required;
}

template <const auto& Rules>
Reader record_reader(void* record) {
  static_assert(std::size(Rules) <= 32, "a record reader keeps one bit per field");
  static constexpr std::uint32_t kRequired = required_fields(Rules);
  return ElementReader::record(Rules, std::size(Rules), kRequired, record);
}

Reader read(LegLocation& out) { return record_reader<kLegLocation>(&out); }
Reader read(LegNote& out) { return record_reader<kLegNote>(&out); }
Reader read(JourneyDetailRef& out) { return record_reader<kJourneyDetailRef>(&out); }
Reader read(Message& out) { return record_reader<kMessage>(&out); }
Reader read(Leg& out) { return record_reader<kLeg>(&out); }
Reader read(StopLocation& out) { return record_reader<kStopLocation>(&out); }
Reader read(CoordLocation& out) { return record_reader<kCoordLocation>(&out); }
Reader read(Stop& out) { return record_reader<kStop>(&out); }
Reader read(Note& out) { return record_reader<kNote>(&out); }
Reader read(JourneyDetail& out) { return record_reader<kJourneyDetail>(&out); }

Reader read(MessageList& out) { return ElementReader::list(&add_entry<MessageList>, &out); }

Reader read(Trip& out) {
  return ElementReader::list(&add_entry<Trip>, &out, "trip without legs", &end_trip);
}

Reader read(TripList& out) { return ElementReader::list(&add_entry<TripList>, &out); }

Reader read(LocationList& out, bool allow_none) {
  if (allow_none) return ElementReader::list(&add_location, &out);
  return ElementReader::list(&add_location, &out, kNoLocations);
}

// Decodes into a fresh root record; nothing of a failed answer is kept.
template <class Root, class... Options>
base::Result<Root, XmlError> decode(std::string_view text, Options... options) {
  Root root{};
  auto step = read_document(text, read(root, options...));
  if (!step) return base::fail(std::move(step.error()));
  return root;
}

}  // namespace

ElementReader read_root(TripList& out) { return read(out); }
ElementReader read_root(JourneyDetail& out) { return read(out); }
ElementReader read_root(LocationList& out, bool allow_none) { return read(out, allow_none); }
ElementReader read_root(FirstStop& out, bool allow_none) {
  return ElementReader::list(&add_first_stop, &out, allow_none ? std::string_view() : kNoLocations);
}
ElementReader read_root(StopNames& out, bool allow_none) {
  return ElementReader::list(&add_stop_name, &out, allow_none ? std::string_view() : kNoLocations,
                             &end_stop_names);
}

base::Result<LocationList, XmlError> decode_location_list(std::string_view text) {
  return decode<LocationList>(text, false);
}

base::Result<TripList, XmlError> decode_trip_list(std::string_view text) {
  return decode<TripList>(text);
}

base::Result<JourneyDetail, XmlError> decode_journey_detail(std::string_view text) {
  return decode<JourneyDetail>(text);
}

}  // namespace vendra
