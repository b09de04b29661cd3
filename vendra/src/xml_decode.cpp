#include "vendra/xml_decode.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "element_reader.h"
#include "location_decode.h"
#include "record_readers.h"

namespace vendra {
namespace {

using Reader = std::unique_ptr<ElementReader>;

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

template <class T>
RecordReader::MakeReader make(T& out) {
  return [&out] { return read(out); };
}

template <class T>
RecordReader::MakeReader make(std::optional<T>& out) {
  return [&out] { return read(out.emplace()); };
}

template <class T>
RecordReader::MakeReader make_entry(std::vector<T>& out) {
  return [&out] { return read(out.emplace_back()); };
}

Reader read(LegLocation& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("name", out.name);
  reader->required("type", out.type);
  reader->optional("routeIdx", out.routeIdx);
  reader->required("time", out.time);
  reader->required("date", out.date);
  reader->optional("track", out.track);
  reader->optional("rtTime", out.rtTime);
  reader->optional("rtDate", out.rtDate);
  reader->optional("rtTrack", out.rtTrack);
  return reader;
}

Reader read(LegNote& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("text", out.text);
  return reader;
}

Reader read(JourneyDetailRef& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("ref", out.ref);
  return reader;
}

Reader read(Message& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("Header", out.Header);
  reader->required("Text", out.Text);
  return reader;
}

Reader read(MessageList& out) {
  return std::make_unique<ListReader>(
      [&out](std::string_view) -> ElementReader::Child { return read(out.emplace_back()); });
}

Reader read(Leg& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("name", out.name);
  reader->required("type", out.type);
  reader->required_element("Origin", make(out.Origin));
  reader->required_element("Destination", make(out.Destination));
  reader->optional_element("Notes", make(out.Notes));
  reader->optional_element("JourneyDetailRef", make(out.JourneyDetailRef));
  reader->optional_element("MessageList", make(out.MessageList));
  return reader;
}

Reader read(Trip& out) {
  return std::make_unique<ListReader>(
      [&out](std::string_view) -> ElementReader::Child { return read(out.emplace_back()); },
      "trip without legs");
}

Reader read(TripList& out) {
  return std::make_unique<ListReader>(
      [&out](std::string_view) -> ElementReader::Child { return read(out.emplace_back()); });
}

Reader read(StopLocation& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("name", out.name);
  reader->required("x", out.x);
  reader->required("y", out.y);
  reader->required("id", out.id);
  return reader;
}

Reader read(CoordLocation& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("name", out.name);
  reader->required("x", out.x);
  reader->required("y", out.y);
  reader->required("type", out.type);
  return reader;
}

Reader read(LocationList& out, bool allow_none) {
  auto entry = [&out](std::string_view name) -> ElementReader::Child {
    if (name == "StopLocation") {
      return read(std::get<StopLocation>(out.emplace_back(std::in_place_type<StopLocation>)));
    }
    if (name == "CoordLocation") {
      return read(std::get<CoordLocation>(out.emplace_back(std::in_place_type<CoordLocation>)));
    }
    return base::fail(XmlError{"unknown location `" + std::string(name) +
                               "`, expected StopLocation or CoordLocation"});
  };
  if (allow_none) return std::make_unique<ListReader>(std::move(entry));
  return std::make_unique<ListReader>(std::move(entry), "location list without locations");
}

Reader read(Stop& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("name", out.name);
  reader->required("x", out.x);
  reader->required("y", out.y);
  reader->optional("routeIdx", out.routeIdx);
  reader->optional("depTime", out.depTime);
  reader->optional("depDate", out.depDate);
  reader->optional("arrTime", out.arrTime);
  reader->optional("arrDate", out.arrDate);
  reader->optional("track", out.track);
  reader->optional("rtDepTime", out.rtDepTime);
  reader->optional("rtDepDate", out.rtDepDate);
  reader->optional("rtArrTime", out.rtArrTime);
  reader->optional("rtArrDate", out.rtArrDate);
  reader->optional("rtTrack", out.rtTrack);
  return reader;
}

Reader read(Note& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->required("text", out.text);
  reader->optional("routeIdxFrom", out.routeIdxFrom);
  reader->optional("routeIdxTo", out.routeIdxTo);
  return reader;
}

Reader read(JourneyDetail& out) {
  auto reader = std::make_unique<RecordReader>();
  reader->run("Stop", make_entry(out.Stop));
  reader->run("Note", make_entry(out.Note));
  reader->optional_element("MessageList", make(out.MessageList));
  return reader;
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

base::Result<LocationList, XmlError> decode_location_list(std::string_view text) {
  return decode<LocationList>(text, false);
}

base::Result<LocationList, XmlError> decode_locations_allowing_none(std::string_view text) {
  return decode<LocationList>(text, true);
}

base::Result<TripList, XmlError> decode_trip_list(std::string_view text) {
  return decode<TripList>(text);
}

base::Result<JourneyDetail, XmlError> decode_journey_detail(std::string_view text) {
  return decode<JourneyDetail>(text);
}

}  // namespace vendra
