#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "vendra/xml_decode.h"

namespace vendra {
namespace {

using testing::failure_of;

TEST(JourneyDetailDecode, DecodesStopRunNoteRunAndMessages) {
  const auto detail = decode_journey_detail(testing::kJourneyDetailAnswer);
  ASSERT_TRUE(detail) << detail.error().message;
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
  const auto detail = decode_journey_detail(R"(<JourneyDetail>
    <Note text="n1"/> stray text <!-- c --> <Note text="n2" routeIdxFrom="" routeIdxTo="-3"/>
    <Stop name="s" x="9223372036854775807" y="-9223372036854775808" routeIdx="" track=""/>
  </JourneyDetail>)");
  ASSERT_TRUE(detail) << detail.error().message;
  EXPECT_EQ(detail->Note, (std::vector<Note>{{.text = "n1"}, {.text = "n2", .routeIdxTo = -3}}));
  EXPECT_EQ(detail->Stop, (std::vector<Stop>{{.name = "s", .x = INT64_MAX, .y = INT64_MIN}}));
  EXPECT_FALSE(detail->MessageList);
}

TEST(JourneyDetailDecode, DetailsThatDoNotFitFail) {
  const std::string stop = R"(<Stop name="s" x="1" y="2"/>)";
  const std::string note = R"(<Note text="n"/>)";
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
  EXPECT_EQ(failure_of(decode_journey_detail(R"(<JourneyDetail Stop="x">)" + stop + note +
                                             "</JourneyDetail>")),
            "field `Stop` cannot be read from an attribute");
}

}  // namespace
}  // namespace vendra
