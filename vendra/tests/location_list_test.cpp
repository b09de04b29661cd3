/*
 * Decodes location lists and compares the entries, or the failure message, with what is expected.
 * A list holds two kinds of entry in one sequence, so document order across both kinds is part of
 * the result. The later tests cover lists that must be refused and the exact form and width of
 * integers, where a malformed number and one out of range give different messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "vendra/xml_decode.h"

namespace vendra {
namespace {

using testing::failure_of;

TEST(LocationListDecode, DecodesBothKindsInDocumentOrder) {
  const auto locations = decode_location_list(R"(<?xml version="1.0" encoding="UTF-8"?>
<LocationList xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="location.xsd">
  <CoordLocation name="Harbour Road 1" x="12565000" y="-55673000" type="ADR"/>
  <StopLocation name="North Square St." x="-1" y="+2" id="0008600626"/>
  <CoordLocation name="Somewhere" x="0" y="0" type=""/>
  <StopLocation name="Island Quay" x="-2147483648" y="2147483647" id="-9223372036854775808"/>
</LocationList>)");
  ASSERT_TRUE(locations) << locations.error().message;
  // Signs and leading zeros vanish in the numbers: "+2" becomes 2 and "0008600626" becomes
  // 8600626. An empty `type` is kept as an empty string. The last entry holds the lowest and
  // highest 32-bit coordinates and the lowest 64-bit id.
  const LocationList expected = {
      CoordLocation{.name = "Harbour Road 1", .x = 12565000, .y = -55673000, .type = "ADR"},
      StopLocation{.name = "North Square St.", .x = -1, .y = 2, .id = 8600626},
      CoordLocation{.name = "Somewhere", .x = 0, .y = 0, .type = ""},
      StopLocation{.name = "Island Quay", .x = -2147483648, .y = 2147483647, .id = INT64_MIN},
  };
  EXPECT_EQ(*locations, expected);
}

TEST(LocationListDecode, OnlyCoordLocationsDecode) {
  const auto locations = decode_location_list(
      R"(<LocationList><CoordLocation name="a" x="1" y="2" type="POI"/></LocationList>)");
  ASSERT_TRUE(locations) << locations.error().message;
  // The parentheses around the location keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(*locations, LocationList{(CoordLocation{.name = "a", .x = 1, .y = 2, .type = "POI"})});
}

TEST(LocationListDecode, AnswersThatDoNotFitFail) {
  // An element of another name fails the list instead of being skipped, and names are
  // case-sensitive, so `stoplocation` is unknown. A list with no entry fails too, even when it
  // holds a comment. A missing `type` is an error although an empty one is accepted.
  const struct {
    const char* answer;
    const char* failure;
  } cases[] = {
      {"<LocationList/>", "location list without locations"},
      {"<LocationList> <!-- nothing --> </LocationList>", "location list without locations"},
      {R"(<LocationList><Address name="a" x="1" y="2"/></LocationList>)",
       "unknown location `Address`, expected StopLocation or CoordLocation"},
      {R"(<LocationList><stoplocation name="a" x="1" y="2" id="3"/></LocationList>)",
       "unknown location `stoplocation`, expected StopLocation or CoordLocation"},
      {R"(<LocationList><StopLocation x="1" y="2" id="3"/></LocationList>)",
       "missing field `name`"},
      {R"(<LocationList><StopLocation name="a" y="2"/></LocationList>)", "missing field `x`"},
      {R"(<LocationList><StopLocation name="a" x="1" y="2"/></LocationList>)",
       "missing field `id`"},
      {R"(<LocationList><CoordLocation name="a" x="1" y="2"/></LocationList>)",
       "missing field `type`"},
      // Required integers are not optional: an empty value is malformed.
      {R"(<LocationList><StopLocation name="a" x="" y="2" id="3"/></LocationList>)",
       "invalid integer `` for field `x`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(decode_location_list(c.answer)), c.failure) << c.answer;
  }
}

TEST(LocationListDecode, IntegersAreSignAndDigitsWithinTheirWidth) {
  // A number is at most one sign followed by ASCII digits, with no blanks, fraction, exponent or
  // hex prefix. The value is then held to its field's width: x is 32-bit, so 2147483648 is one too
  // many, while -9223372036854775808 still fits the 64-bit id and the same digits without the sign
  // do not.
  const struct {
    const char* x;
    const char* id;
    const char* failure;  // null: decodes
  } cases[] = {
      {"007", "+0000123", nullptr},
      {"-0", "-00", nullptr},
      {"1.5", "3", "invalid integer `1.5` for field `x`"},
      {" 5", "3", "invalid integer ` 5` for field `x`"},
      {"5 ", "3", "invalid integer `5 ` for field `x`"},
      {"+", "3", "invalid integer `+` for field `x`"},
      {"-", "3", "invalid integer `-` for field `x`"},
      {"+-5", "3", "invalid integer `+-5` for field `x`"},
      {"--5", "3", "invalid integer `--5` for field `x`"},
      {"0x10", "3", "invalid integer `0x10` for field `x`"},
      {"1e3", "3", "invalid integer `1e3` for field `x`"},
      {"\xd9\xa3", "3", "invalid integer `\xd9\xa3` for field `x`"},  // ARABIC-INDIC DIGIT THREE
      {"2147483648", "3", "integer `2147483648` out of range for field `x` (signed 32-bit)"},
      {"-2147483649", "3", "integer `-2147483649` out of range for field `x` (signed 32-bit)"},
      // 18 digits and 19, on either side of the short numbers' own reading.
      {"1", "-999999999999999999", nullptr},
      {"1", "-9223372036854775808", nullptr},
      {"1", "9223372036854775808",
       "integer `9223372036854775808` out of range for field `id` (signed 64-bit)"},
      {"1", "99999999999999999999999",
       "integer `99999999999999999999999` out of range for field `id` (signed 64-bit)"},
  };
  for (const auto& c : cases) {
    // The name and y are fixed and valid, so a failure can come only from the x or id of the row.
    const std::string answer = std::string(R"(<LocationList><StopLocation name="a" x=")") + c.x +
                               R"(" y="0" id=")" + c.id + R"("/></LocationList>)";
    // A row without a failure expects the marker that failure_of returns for a decoded answer.
    EXPECT_EQ(failure_of(decode_location_list(answer)), c.failure ? c.failure : "<decoded>")
        << answer;
  }
  // The table shows only that padded numbers decode; this checks their values, 7 and 123.
  const auto padded = decode_location_list(
      R"(<LocationList><StopLocation name="a" x="007" y="0" id="+0000123"/></LocationList>)");
  ASSERT_TRUE(padded);
  EXPECT_EQ(std::get<StopLocation>(padded->at(0)),
            (StopLocation{.name = "a", .x = 7, .y = 0, .id = 123}));
  // The values at the edges have to survive exactly too: both 32-bit limits, and an id of eighteen
  // digits.
  const auto widest =
      decode_location_list(R"(<LocationList><StopLocation name="a" x="-2147483648" y="2147483647")"
                           R"( id="-999999999999999999"/></LocationList>)");
  ASSERT_TRUE(widest);
  EXPECT_EQ(
      std::get<StopLocation>(widest->at(0)),
      (StopLocation{.name = "a", .x = -2147483648, .y = 2147483647, .id = -999999999999999999}));
}

}  // namespace
}  // namespace vendra
