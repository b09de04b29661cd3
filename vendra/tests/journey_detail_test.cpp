/*
 * Decodes journey-detail texts and compares the whole record, or the failure message, with what is
 * expected. Stops and notes each have to form a single run, in either order, and at least one of
 * each is required, while the message list is optional. Successful decodes are checked first, then
 * long runs with entries of unequal size, then a table of contents that must be refused.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "fixtures.h"
#include "vendra/xml_decode.h"

namespace vendra {
namespace {

using testing::failure_of;

TEST(JourneyDetailDecode, DecodesStopRunNoteRunAndMessages) {
  const auto detail = decode_journey_detail(testing::kJourneyDetailAnswer);
  ASSERT_TRUE(detail) << detail.error().message;
  // Fields left out here stay unset, so comparing the whole record also catches a value put in a
  // field the answer does not give. The routeIdx of 65536 needs more than 16 bits, and the empty
  // <MessageList/> counts as present with nothing in it.
  const JourneyDetail expected = {
      .Stop = {{.name = "North Square St.",
                .x = 12565,
                .y = 55673,
                .routeIdx = 0,
                .depTime = "10:15",
                .depDate = "03.04.24",
                .track = "5",
                .rtDepTime = "10:17",
                .rtDepDate = "03.04.24",
                .rtTrack = "6"},
               {.name = "Mill Bridge",
                .x = -12,
                .y = 0,
                .routeIdx = 65536,
                .depTime = "10:41",
                .depDate = "03.04.24",
                .arrTime = "10:40",
                .arrDate = "03.04.24",
                .rtArrTime = "10:42",
                .rtArrDate = "03.04.24"},
               {.name = "Island Quay St.",
                .x = 12620,
                .y = 55400,
                .routeIdx = 2,
                .arrTime = "11:02",
                .arrDate = "03.04.24"}},
      .Note = {{.text = "Bicycles allowed", .routeIdxFrom = 0, .routeIdxTo = 2},
               {.text = "Quiet zone"}},
      .MessageList = MessageList{},
  };
  EXPECT_EQ(*detail, expected);
}

TEST(JourneyDetailDecode, RunsMayComeInAnyOrderWithTextAndCommentsBetween) {
  // Text and a comment between the two notes do not end their run. The optional fields
  // routeIdxFrom, routeIdx and track are given as "" and are expected to be unset, not zero or
  // empty. Coordinates here take the full signed 64-bit range.
  const auto detail = decode_journey_detail(R"(<JourneyDetail>
    <Note text="n1"/> stray text <!-- c --> <Note text="n2" routeIdxFrom="" routeIdxTo="-3"/>
    <Stop name="s" x="9223372036854775807" y="-9223372036854775808" routeIdx="" track=""/>
  </JourneyDetail>)");
  ASSERT_TRUE(detail) << detail.error().message;
  EXPECT_EQ(detail->Note, (std::vector<Note>{{.text = "n1"}, {.text = "n2", .routeIdxTo = -3}}));
  EXPECT_EQ(detail->Stop, (StopList{{.name = "s", .x = INT64_MAX, .y = INT64_MIN}}));
  // Without the element the list is unset, unlike the empty list that <MessageList/> gives.
  EXPECT_FALSE(detail->MessageList);
}

// Room for a run of notes is set aside from the size of its first entry,
// and stops are kept where they are read: every entry is read whether the
// later ones are longer, shorter, or followed by much that is skipped.
TEST(JourneyDetailDecode, LongRunsOfEntriesOfOtherSizesThanTheFirst) {
  const std::string note = R"(<Note text="n"/>)";
  // An element the decoder does not know, with 20000 characters of content to pass over after the
  // note.
  const std::string skipped = "<Other>" + std::string(20000, 'z') + "</Other>";
  // Builds one stop from its number: stop(7, false) is named s7 with x 7 and y -1. The long form
  // adds three attributes.
  const auto stop = [](int i, bool long_one) {
    const std::string text =
        "<Stop name=\"s" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" y=\"-1\"";
    return text + (long_one ? R"( depTime="10:15" depDate="03.04.24" track="12"/>)" : "/>");
  };
  // Short first entry with longer ones after it, long first with shorter ones, and short
  // throughout with a large skipped element at the end.
  const struct {
    bool long_first;
    bool long_rest;
    std::string after;
  } cases[] = {{false, true, ""}, {true, false, ""}, {false, false, skipped}};
  for (const auto& c : cases) {
    std::string text = "<JourneyDetail>" + stop(0, c.long_first);
    StopList expected = {{.name = "s0", .x = 0, .y = -1}};
    for (int i = 1; i < 300; ++i) {
      text += stop(i, c.long_rest);
      // Not "literal" + string: gcc 12 at -O3 (the Windows build) warns of an overlap there.
      expected.push_back({.name = std::string("s").append(std::to_string(i)), .x = i, .y = -1});
    }
    // Adds the values of the long form in a second pass: entry 0 follows long_first and entries 1
    // to 299 follow long_rest, as in the text built above.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (i == 0 ? c.long_first : c.long_rest) {
        expected[i].depTime = "10:15";
        expected[i].depDate = "03.04.24";
        expected[i].track = "12";
      }
    }
    const auto detail = decode_journey_detail(text + note + c.after + "</JourneyDetail>");
    ASSERT_TRUE(detail) << detail.error().message;
    EXPECT_EQ(detail->Stop, expected) << c.long_first << c.long_rest << c.after.size();
    EXPECT_EQ(detail->Note, std::vector<Note>{{.text = "n"}});
  }
}

TEST(JourneyDetailDecode, DetailsThatDoNotFitFail) {
  const std::string stop = R"(<Stop name="s" x="1" y="2"/>)";
  const std::string note = R"(<Note text="n"/>)";
  // A run ends at any other element, even an unknown one, so stop, <Other/>, stop is a duplicate
  // just like stop, note, stop. Empty content reports `Stop`, ahead of `Note`. An optional integer
  // may be absent or empty, but `1.0` is malformed and fails the answer.
  const struct {
    std::string content;
    std::string failure;
  } cases[] = {
      {stop + note + stop, "duplicate field `Stop`"},
      {stop + "<Other/>" + stop + note, "duplicate field `Stop`"},
      {note + stop + note, "duplicate field `Note`"},
      {stop, "missing field `Note`"},
      {note, "missing field `Stop`"},
      {"", "missing field `Stop`"},
      {stop + note + "<MessageList/><MessageList/>", "duplicate field `MessageList`"},
      {R"(<Stop name="s" x="1"/>)" + note, "missing field `y`"},
      {R"(<Stop name="s" x="1" y="2" routeIdx="1.0"/>)" + note,
       "invalid integer `1.0` for field `routeIdx`"},
      {stop + R"(<Note routeIdxFrom="1"/>)", "missing field `text`"},
      {stop + R"(<Note text="n" routeIdxTo="x"/>)", "invalid integer `x` for field `routeIdxTo`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(decode_journey_detail("<JourneyDetail>" + c.content + "</JourneyDetail>")),
              c.failure)
        << c.content;
  }
  // The content is complete here; the answer fails because the root has an attribute with the name
  // of a field that holds elements.
  EXPECT_EQ(failure_of(decode_journey_detail(R"(<JourneyDetail Stop="x">)" + stop + note +
                                             "</JourneyDetail>")),
            "field `Stop` cannot be read from an attribute");
}

}  // namespace
}  // namespace vendra
