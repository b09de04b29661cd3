/*
 * Feeds the same answer body to a sink in pieces and to a decoder as one text, and expects equal
 * records or equal errors from both. Each table row points at a small wrapper that fixes the root
 * type and its decoder, so rows of different types share one function signature. The wrapper hands
 * over to same_as_whole, which decodes the whole text first, then calls decode_cut for the pieces
 * and compares. The test runs each row uncut, cut after every byte, and cut once at each inner
 * offset.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/answer_text.h"
#include "base/result.h"
#include "vendra/xml_decode.h"
#include "xml_answer_sink.h"

namespace vendra {
namespace {

// The body given to a sink cut at each of `cuts` (ascending offsets).
template <class Root, class... Options>
base::Result<Root, XmlError> decode_cut(std::string_view body, std::string_view content_type,
                                        const std::vector<std::size_t>& cuts, Options... options) {
  // The options go straight to the sink's constructor: locations passes one, trips and detail pass
  // none.
  XmlAnswerSink<Root> sink(options...);
  sink.begin(200, content_type);
  std::size_t from = 0;
  // Ascending order matters because cut - from is unsigned and would wrap for a smaller cut. Cuts
  // {1, 3} of a 5-byte body give bytes 0, 1 to 2, and 3 to 4.
  for (const std::size_t cut : cuts) {
    sink.piece(body.substr(from, cut - from));
    from = cut;
  }
  // The rest after the last cut; with no cuts this is the whole body in one piece.
  sink.piece(body.substr(from));
  return sink.finish(content_type);
}

// Whether the body, cut at `cuts`, gives what its whole text gives at once.
// `decodes` tells whether the whole text is expected to give records.
template <class Root, auto Decode, class... Options>
::testing::AssertionResult same_as_whole(std::string_view body, std::string_view content_type,
                                         bool decodes, const std::vector<std::size_t>& cuts,
                                         Options... options) {
  // The decoder is given text already converted by the content type, while the sink gets the raw
  // bytes and the content type itself.
  const auto whole = Decode(base::answer_text(body, content_type));
  // Checked before the comparison, so that two routes failing alike cannot pass a row that is
  // meant to decode.
  if (static_cast<bool>(whole) != decodes) {
    return ::testing::AssertionFailure()
           << "whole: " << (whole ? "<decoded>" : whole.error().message);
  }
  const auto cut = decode_cut<Root>(body, content_type, cuts, options...);
  // Agreement is either equal records or equal errors. One side decoding while the other fails
  // matches neither line and falls through to the failure below.
  if (whole && cut && *whole == *cut) return ::testing::AssertionSuccess();
  if (!whole && !cut && whole.error() == cut.error()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "whole: " << (whole ? "<decoded>" : whole.error().message)
                                       << "; cut: " << (cut ? "<decoded>" : cut.error().message);
}

using Check = ::testing::AssertionResult (*)(std::string_view, std::string_view, bool,
                                             const std::vector<std::size_t>&);

::testing::AssertionResult trips(std::string_view body, std::string_view content_type, bool decodes,
                                 const std::vector<std::size_t>& cuts) {
  return same_as_whole<TripList, &decode_trip_list>(body, content_type, decodes, cuts);
}
::testing::AssertionResult detail(std::string_view body, std::string_view content_type,
                                  bool decodes, const std::vector<std::size_t>& cuts) {
  return same_as_whole<JourneyDetail, &decode_journey_detail>(body, content_type, decodes, cuts);
}
::testing::AssertionResult locations(std::string_view body, std::string_view content_type,
                                     bool decodes, const std::vector<std::size_t>& cuts) {
  // The trailing false reaches the sink's constructor alone; the decoder for the whole text is
  // called without it.
  return same_as_whole<LocationList, &decode_location_list>(body, content_type, decodes, cuts,
                                                            false);
}

// One row: the wrapper to call, and the body as raw bytes in the declared charset. Rows leave out
// `decodes` unless the whole text is expected to fail.
struct Case {
  const char* name;
  Check check;
  const char* content_type;
  std::string body;
  bool decodes = true;
};

TEST(AnswerPiecesTest, RecordsAreTheSameHoweverTheBodyIsCut) {
  // The bodies mix multi-byte characters and entities so that cuts land inside them, for example
  // between \xC3 and \x85 or within &amp;. The two &nbsp; rows differ in place: in `name`, which
  // is read, it fails the answer, and in `note`, which is skipped, it does not.
  const Case cases[] = {
      {"trips, UTF-8 names and an entity", &trips, "text/xml; charset=utf-8",
       "<TripList><Trip><Leg name=\"\xC3\x85rhus &amp; K\xC3\xB8ge\" type=\"REG\">"
       "<Origin name=\"\xE2\x82\xAC\" type=\"ST\" time=\"1\" date=\"2\"/>"
       "<Destination name=\"b\" type=\"ADR\" time=\"3\" date=\"4\"/></Leg></Trip>"
       "<Trip><Leg name=\"W\" type=\"WALK\"><Origin name=\"c\" type=\"ST\" time=\"5\" date=\"6\"/>"
       "<Destination name=\"d\" type=\"POI\" time=\"7\" date=\"8\"/></Leg></Trip></TripList>"},
      {"detail in Shift_JIS", &detail, "text/xml; charset=Shift_JIS",
       "<JourneyDetail><Stop name=\"\x93\x8C\x8B\x9E &lt;1&gt;\" x=\"1\" y=\"2\" "
       "depTime=\"10:00\"/>"
       "<Stop name=\"\x91\xE5\x8D\xE3\" x=\"3\" y=\"4\" routeIdx=\"1\"/>"
       "<Note text=\"\x83\x6D&#x30FC;\"/></JourneyDetail>"},
      {"locations in windows-1252 behind a UTF-8 byte-order mark", &locations,
       "text/xml; charset=windows-1252",
       "\xEF\xBB\xBF<LocationList><StopLocation name=\"K\xC3\xB8ge &quot;C&quot;\" x=\"1\" y=\"2\" "
       "id=\"3\"/><CoordLocation name=\"r\" x=\"4\" y=\"5\" type=\"ADR\"/></LocationList>"},
      {"locations in windows-1252", &locations, "text/xml; charset=windows-1252",
       "<LocationList><StopLocation name=\"K\xF8ge\x80 &amp;\" x=\"1\" y=\"2\" id=\"3\"/>"
       "</LocationList>"},
      {"an undefined entity in a value read", &locations, "text/xml",
       "<LocationList><StopLocation name=\"a&nbsp;b\" x=\"1\" y=\"2\" id=\"3\"/>"
       "</LocationList>",
       false},
      {"an undefined entity in a value skipped", &locations, "text/xml",
       "<LocationList><StopLocation note=\"&nbsp;\" name=\"a\" x=\"1\" y=\"2\" id=\"3\"/>"
       "</LocationList>"},
      {"a refused trip", &trips, "text/xml",
       "<TripList><Trip><Leg name=\"a&amp;\" type=\"TRAM\"/></Trip></TripList>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> every_byte;
    // Offsets 0 and size() are left out, as they would only add an empty piece. A 4-byte body
    // gives 1, 2 and 3, hence four pieces of one byte.
    for (std::size_t i = 1; i < c.body.size(); ++i) every_byte.push_back(i);
    EXPECT_TRUE(c.check(c.body, c.content_type, c.decodes, {}));
    EXPECT_TRUE(c.check(c.body, c.content_type, c.decodes, every_byte));
    // One cut at a time leaves two longer pieces, so a boundary is also tested with plenty of text
    // on either side, and the message names the offset that failed.
    for (const std::size_t cut : every_byte) {
      EXPECT_TRUE(c.check(c.body, c.content_type, c.decodes, {cut})) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace vendra
