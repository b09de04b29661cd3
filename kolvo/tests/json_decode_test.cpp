/*
 * Pins down how decode_json turns text into records, and which message, line and column it gives
 * when it cannot. Many tests are tables: each text is decoded alone, and either the record is
 * compared or error_of takes the error, which is compared together with its place. Places are
 * 1-based and count bytes; where they are not written out, they are worked out from the text by
 * line_count and error_at. Later tests repeat such checks on very deep, very long and padded
 * texts, which must be answered just like short, plain ones.
 */
#include "kolvo/json_decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/answer_text.h"
#include "kolvo/records.h"
#include "kolvo/values.h"
#include "printers.h"
#include "test_support/booking_answers.h"

namespace kolvo {
namespace {

// Decodes text that must fail and returns its error. A text that decodes is reported by the EXPECT
// with the text itself, and an empty JsonError comes back, so the result is never asked for an
// error it lacks and the test goes on.
template <class T>
JsonError error_of(const std::string& text) {
  const auto result = decode_json<T>(text);
  EXPECT_FALSE(result.has_value()) << text;
  return result.has_value() ? JsonError{} : result.error();
}

std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST(JsonDecodeTest, ReportsMissingKeysInFieldOrderAtTheClosingBrace) {
  EXPECT_EQ(error_of<JourneySearchResult>(
                "{\"journeys\": [], \"canSearchEarlier\": true, \"canSearchLater\": false\n}"),
            (JsonError{"missing field `direction`", 2, 1}));
  EXPECT_EQ(error_of<AvailableSeatResult>("{}"),
            (JsonError{"missing field `additionalSeats`", 1, 2}));

  // A journey without its last key; an empty list there is fine.
  const std::string journey = test_support::journey_json();
  const std::string without =
      journey.substr(0, journey.rfind(",\n  \"productNotifications\"")) + "\n}";
  EXPECT_EQ(error_of<Journey>(without),
            (JsonError{"missing field `productNotifications`", line_count(without), 1}));
  const std::string empty_list = journey.substr(0, journey.rfind(",\n  \"productNotifications\"")) +
                                 ",\n  \"productNotifications\": []\n}";
  const auto decoded = decode_json<Journey>(empty_list);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  EXPECT_TRUE(decoded->product_notifications.empty());
}

TEST(JsonDecodeTest, RejectsRepeatedKeysAndSkipsUnknownOnes) {
  // A repeated key is placed at the opening quote of its second use: `{"id": 3, ` takes ten
  // columns, so the second `"id"` starts in column 11.
  EXPECT_EQ(error_of<TransportType>(
                R"({"id": 3, "id": 4, "transportTypeFamily": 1, "iconCssClass": ""})"),
            (JsonError{"duplicate field `id`", 1, 11}));
  // Keys compare by their unescaped text.
  EXPECT_EQ(error_of<AvailableSeatResult>(R"({"additionalSeats": [], "additional\u0053eats": []})"),
            (JsonError{"duplicate field `additionalSeats`", 1, 25}));
  const auto escaped = decode_json<AvailableSeatResult>(R"({"additional\u0053eats": []})");
  EXPECT_TRUE(escaped.has_value());

  // Unknown keys may repeat, hold nested values and numbers past 64 bits, and share a start with a
  // known one: `id2` is not taken for `id`.
  const auto skipped = decode_json<TransportType>(
      R"({"id": 3, "extra": {"a": [1, [2.5, {"b": null}]], "c": [], "d": 18446744073709551616},
          "id2": 9, "transportTypeFamily": 1, "iconCssClass": "", "extra": "again"})");
  ASSERT_TRUE(skipped.has_value()) << skipped.error().message;
  EXPECT_EQ(*skipped, (TransportType{3, 1, ""}));
}

TEST(JsonDecodeTest, TakesWholeNumbersInRangeForU32AndU8) {
  const std::string prefix =
      R"({"searchId": 1, "journeyId": 2, "ticketClass": 3, "availableSeats": )";
  const std::string suffix = R"(, "price": 0, "stretchIds": []})";
  const struct {
    std::string value;
    std::uint32_t expected;
  } accepted[] = {{"4294967295", 4294967295u}, {"0", 0}, {"12", 12}, {"-0", 0}};
  for (const auto& c : accepted) {
    const auto seats = decode_json<AvailableSeats>(prefix + c.value + suffix);
    ASSERT_TRUE(seats.has_value()) << c.value << ": " << seats.error().message;
    EXPECT_EQ(seats->available_seats, c.expected);
  }
  // The way a number is written decides before its value does: `12.0` and `1e1` are floating point
  // although they are whole, and are refused as a wrong type. Whole numbers outside the range are
  // a wrong value, and even 18446744073709551616, one more than 64 bits hold, is still called an
  // integer. All are placed at the first character of the value, directly after the prefix.
  const struct {
    std::string value;
    std::string message;
  } rejected[] = {
      {"12.0", "invalid type: floating point `12.0`, expected u32"},
      {"1e1", "invalid type: floating point `1e1`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"18446744073709551616", "invalid value: integer `18446744073709551616`, expected u32"},
      {"\"12\"", "invalid type: a string, expected u32"},
      {"null", "invalid type: null, expected u32"},
      {"true", "invalid type: a boolean, expected u32"},
      {"[12]", "invalid type: an array, expected u32"},
      {"012", "invalid number `012`"},
  };
  for (const auto& c : rejected) {
    EXPECT_EQ(error_of<AvailableSeats>(prefix + c.value + suffix),
              (JsonError{c.message, 1, prefix.size() + 1}))
        << c.value;
  }

  const auto block = decode_json<JourneySearchResult>(
      R"({"direction": 255, "journeys": [], "canSearchEarlier": true, "canSearchLater": false, "searchType": 0})");
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->direction, 255);
  EXPECT_EQ(
      error_of<JourneySearchResult>(
          R"({"direction": 256, "journeys": [], "canSearchEarlier": true, "canSearchLater": false, "searchType": 0})"),
      (JsonError{"invalid value: integer `256`, expected u8", 1, 15}));
}

TEST(JsonDecodeTest, KeepsNumbersInTheFormTheyWereWrittenIn) {
  // Positions of the alternatives in Number's variant; the test compares them with index(), so
  // reordering the variant breaks these three.
  constexpr std::size_t kUnsigned = 0;
  constexpr std::size_t kSigned = 1;
  constexpr std::size_t kDouble = 2;
  // The form follows the spelling, not the value: `129` is unsigned and `129.0` a double, and each
  // is rendered back that way. Whole numbers stay exact up to 18446744073709551615 and down to
  // -9223372036854775808; one step past either end turns them into a double, 1.8446744073709552e19
  // for the first.
  const struct {
    std::string text;
    std::size_t form;
    std::string rendering;
  } accepted[] = {
      {"129", kUnsigned, "Number(129)"},
      {"129.0", kDouble, "Number(129.0)"},
      {"99.5", kDouble, "Number(99.5)"},
      {"-3", kSigned, "Number(-3)"},
      {"-0", kUnsigned, "Number(0)"},
      {"1e16", kDouble, "Number(1e16)"},
      {"1.5e-5", kDouble, "Number(1.5e-5)"},
      {"0.0001", kDouble, "Number(0.0001)"},
      {"1E2", kDouble, "Number(100.0)"},
      {"18446744073709551615", kUnsigned, "Number(18446744073709551615)"},
      {"-9223372036854775808", kSigned, "Number(-9223372036854775808)"},
      // Whole numbers too large for 64 bits, which simdjson refuses to read.
      {"18446744073709551616", kDouble, "Number(1.8446744073709552e19)"},
      {"-9223372036854775809", kDouble, "Number(-9.223372036854776e18)"},
  };
  for (const auto& c : accepted) {
    const auto seats = decode_json<AvailableSeats>(
        R"({"searchId": 1, "journeyId": 2, "ticketClass": 3, "availableSeats": 4, "price": )" +
        c.text + R"(, "stretchIds": []})");
    ASSERT_TRUE(seats.has_value()) << c.text << ": " << seats.error().message;
    EXPECT_EQ(seats->price.value.index(), c.form) << c.text;
    EXPECT_EQ(debug_string(seats->price), c.rendering) << c.text;
  }
  // A well-formed number too large for a double names its field, while a malformed one or a value
  // of another type does not. The record is written as an array here, so the field name comes from
  // the position: `[1, 2, 3, 4, ` is 13 characters and the price starts in column 14.
  const struct {
    std::string text;
    std::string message;
  } rejected[] = {
      {"1e400", "number out of range `1e400` in field `price`"},
      {"-1e400", "number out of range `-1e400` in field `price`"},
      {"1.", "invalid number `1.`"},
      {"-", "invalid number `-`"},
      {"\"129\"", "invalid type: a string, expected a number"},
      {"null", "invalid type: null, expected a number"},
  };
  for (const auto& c : rejected) {
    EXPECT_EQ(error_of<AvailableSeats>(R"([1, 2, 3, 4, )" + c.text + ", []]"),
              (JsonError{c.message, 1, 14}))
        << c.text;
  }
}

TEST(JsonDecodeTest, TakesARecordAsAnArrayOfItsValues) {
  const auto transport = decode_json<TransportType>(R"([3, 1, "x"])");
  ASSERT_TRUE(transport.has_value());
  EXPECT_EQ(*transport, (TransportType{3, 1, "x"}));
  EXPECT_EQ(error_of<TransportType>(R"([3, 1])"),
            (JsonError{"invalid length 2, expected 3 values for TransportType", 1, 6}));
  // A wrong length is placed at the closing bracket, whether there are too few values or too many.
  // With four values the whole array is counted first: the error says 4 and stands in column 14,
  // not at the surplus value in column 13.
  EXPECT_EQ(error_of<TransportType>(R"([3, 1, "x", 4])"),
            (JsonError{"invalid length 4, expected 3 values for TransportType", 1, 14}));
  EXPECT_EQ(error_of<TransportType>("[]"),
            (JsonError{"invalid length 0, expected 3 values for TransportType", 1, 2}));

  const auto seats = decode_json<AvailableSeatResult>(R"([[[4711, 17, 2, 12, 49, [1, 2]]]])");
  ASSERT_TRUE(seats.has_value()) << seats.error().message;
  ASSERT_EQ(seats->additional_seats.size(), 1u);
  EXPECT_EQ(seats->additional_seats[0],
            (AvailableSeats{4711, 17, 2, 12, Number{std::uint64_t{49}}, {1, 2}}));
}

TEST(JsonDecodeTest, RejectsNullAndWrongTypesEverywhere) {
  // The message names what was expected at the depth where the value stands: the list, a record in
  // the list, or a number inside the record. In the third text the innermost `null` starts in
  // column 39.
  const struct {
    std::string text;
    JsonError error;
  } cases[] = {
      {R"({"additionalSeats": null})", {"invalid type: null, expected an array", 1, 21}},
      {R"({"additionalSeats": [null]})",
       {"invalid type: null, expected AvailableSeats as an object or array", 1, 22}},
      {R"({"additionalSeats": [[1, 2, 3, 4, 5, [null]]]})",
       {"invalid type: null, expected u32", 1, 39}},
      {R"({"additionalSeats": {}})", {"invalid type: an object, expected an array", 1, 21}},
      {"null", {"invalid type: null, expected AvailableSeatResult as an object or array", 1, 1}},
      {"5", {"invalid type: a number, expected AvailableSeatResult as an object or array", 1, 1}},
      {R"("x")",
       {"invalid type: a string, expected AvailableSeatResult as an object or array", 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<AvailableSeatResult>(c.text), c.error) << c.text;
  }
  EXPECT_EQ(error_of<TransportType>(R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": null})"),
            (JsonError{"invalid type: null, expected a string", 1, 53}));
  EXPECT_EQ(error_of<ProductNotification>(
                R"({"heading": "", "body": "", "location": 1, "productCodes": ["a", 5]})"),
            (JsonError{"invalid type: a number, expected a string", 1, 66}));
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>("{}"),
            (JsonError{"invalid type: an object, expected an array", 1, 1}));
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>(R"([[null, [], true, false, 1]])"),
            (JsonError{"invalid type: null, expected u8", 1, 3}));
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>(R"([[1, [], "true", false, 1]])"),
            (JsonError{"invalid type: a string, expected a boolean", 1, 10}));
}

TEST(JsonDecodeTest, AllowsOnlyWhiteSpaceAfterTheValue) {
  EXPECT_TRUE(decode_json<AvailableSeatResult>("{\"additionalSeats\": []} \n\t\r ").has_value());
  EXPECT_TRUE(decode_journey_search(" [] ").has_value());
  const struct {
    std::string text;
    JsonError error;
  } cases[] = {
      {R"({"additionalSeats": []}})", {"trailing characters", 1, 24}},
      {"{\"additionalSeats\": []}\n x", {"trailing characters", 2, 2}},
      {R"({"additionalSeats": []}{})", {"trailing characters", 1, 24}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<AvailableSeatResult>(c.text), c.error) << c.text;
  }
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>("[]]"),
            (JsonError{"trailing characters", 1, 3}));
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>("[] []"),
            (JsonError{"trailing characters", 1, 4}));
}

TEST(JsonDecodeTest, RejectsSkippedValuesThatAreNotJson) {
  // The one required field comes first and is valid, so whatever fails afterwards is the skipped
  // value. `at` is the column of its first character.
  const std::string prefix = R"({"additionalSeats": [], "junk": )";
  const std::size_t at = prefix.size() + 1;
  // Literals, numbers and escapes are placed at the start of their own token, for strings the
  // opening quote, even when the bad escape comes later. Faults of structure are placed at the
  // token that does not belong: in `[1, 2,]` the `]` where a value was due is 6 columns in, in `[1
  // 2]` the `2` is 3 columns in.
  const struct {
    std::string value;
    JsonError error;
  } rejected[] = {
      {"tru", {"invalid literal `tru`", 1, at}},
      {"nul", {"invalid literal `nul`", 1, at}},
      {"[fals]", {"invalid literal `fals`", 1, at + 1}},
      {R"("a\x")", {"invalid string escape", 1, at}},
      {R"({"\x": 1})", {"invalid string escape", 1, at + 1}},
      {"012", {"invalid number `012`", 1, at}},
      {"1e+", {"invalid number `1e+`", 1, at}},
      {"-.5", {"invalid number `-.5`", 1, at}},
      {R"("\u12")", {"invalid string escape", 1, at}},
      {R"("\uD80G")", {"invalid string escape", 1, at}},
      {R"({"\u": 1})", {"invalid string escape", 1, at + 1}},
      {"[1, 2,]", {"expected a value", 1, at + 6}},
      {"[1 2]", {"expected `,` or `]`", 1, at + 3}},
      {R"({"a" 1})", {"malformed object", 1, at + 5}},
  };
  for (const auto& c : rejected) {
    EXPECT_EQ(error_of<AvailableSeatResult>(prefix + c.value + "}"), c.error) << c.value;
  }
  const auto accepted = decode_json<AvailableSeatResult>(
      prefix +
      R"({"deep": [[{"x": [null, true, false, "s\n\u00e9", -1.5e3, 18446744073709551616]}]]}})");
  EXPECT_TRUE(accepted.has_value()) << accepted.error().message;
}

// 1-based line and column of a byte offset.
JsonError error_at(const std::string& message, const std::string& text, std::size_t offset) {
  const std::string before = text.substr(0, offset);
  const std::size_t line_start =
      before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
  return JsonError{message, line_count(before), offset - line_start + 1};
}

// The text with `insert` put in before the first `anchor`.
std::string inserted(std::string text, const std::string& anchor, const std::string& insert) {
  // Works on its own copy. The anchor must occur, as insert throws when find returns npos.
  text.insert(text.find(anchor), insert);
  return text;
}

TEST(JsonDecodeTest, SkippedValuesNeedOnlyBeJsonWhileReadOnesMustFit) {
  const std::string journey = test_support::journey_json();
  const auto plain = decode_json<Journey>(journey);
  ASSERT_TRUE(plain.has_value()) << plain.error().message;
  const std::string digits_400 = "1" + std::string(399, '0');
  // Each row with a read field uses one value twice: under an unknown key, where being JSON is
  // enough, and in that field, where it must also fit a double or form valid text. A lone or
  // reversed surrogate escape passes the first use and fails the second.
  const struct {
    std::string member;    // an unknown key and its value
    std::string read_key;  // a read field given the same value; empty for none
    std::string read_value;
    std::string failure;  // of that read field; empty when it reads the value
  } cases[] = {
      {R"("big": 1e400)", "lowestPrice", "1e400",
       "number out of range `1e400` in field `lowestPrice`"},
      {R"("big": 1E+999)", "lowestPrice", "1E+999",
       "number out of range `1E+999` in field `lowestPrice`"},
      {R"("big": )" + digits_400, "lowestPrice", digits_400,
       "number out of range `" + digits_400 + "` in field `lowestPrice`"},
      // Too small for a double: read as -0, not out of range.
      {R"("tiny": -1e-400)", "lowestPrice", "-1e-400", ""},
      {R"("precise": 3.14159265358979323846264338327950288419716939937510582097494459)",
       "lowestPrice", "3.14159265358979323846264338327950288419716939937510582097494459", ""},
      {R"("s": "\ud800")", "heading", R"("\ud800")",
       "unpaired surrogate escape in field `heading`"},
      {R"("s": "a\uDC00b")", "heading", R"("a\uDC00b")",
       "unpaired surrogate escape in field `heading`"},
      {R"("s": "\udc00\ud800")", "heading", R"("\udc00\ud800")",
       "unpaired surrogate escape in field `heading`"},
      {R"("s": "\ud800\n")", "heading", R"("\ud800\n")",
       "unpaired surrogate escape in field `heading`"},
      {R"("s": "\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", "heading",
       R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", ""},
      // A key is a string too; one that names no character is no field's.
      {R"("\ud800": 1)", "", "", ""},
      {R"("\udfff\u0041": {"\ud800": ["\udc00", -1e-400]})", "", "", ""},
  };
  for (const auto& c : cases) {
    // In the journey, in a nested record, inside a skipped object.
    for (const std::string& text :
         {inserted(journey, R"("status": 1)", c.member + ", "),
          inserted(journey, R"("lineName")", c.member + ", "),
          inserted(journey, R"("status": 1)", R"("skipped": {"list": [{)" + c.member + "}]}, ")}) {
      const auto decoded = decode_json<Journey>(text);
      ASSERT_TRUE(decoded.has_value()) << text << "\n" << decoded.error().message;
      EXPECT_EQ(*decoded, *plain) << text;
    }
    if (c.read_key.empty()) continue;
    const std::string key = "\"" + c.read_key + "\": ";
    // With the keys in the record's order, and after an unknown one.
    for (std::string text : {journey, inserted(journey, key, R"("first": 0, )")}) {
      const std::size_t at = text.find(key) + key.size();
      // Replaces the old value, which runs to the next comma or line break. `at` stays right after
      // that, because the new value starts at the same offset.
      text.replace(at, text.find_first_of(",\n", at) - at, c.read_value);
      const auto decoded = decode_json<Journey>(text);
      if (c.failure.empty()) {
        EXPECT_TRUE(decoded.has_value()) << text << "\n" << decoded.error().message;
      } else {
        EXPECT_EQ(error_of<Journey>(text), error_at(c.failure, text, at)) << text;
      }
    }
  }

  // Skipped values nest as deep as read ones: the answer 128 levels deep.
  const auto nested = [&](std::size_t levels) {
    // The journey object itself is level 1, so 127 brackets reach level 128 and are accepted, and
    // 128 are one too many.
    return inserted(journey, R"("status": 1)",
                    R"("deep": )" + std::string(levels, '[') + std::string(levels, ']') + ", ");
  };
  EXPECT_TRUE(decode_json<Journey>(nested(127)).has_value());
  const std::string too_deep = nested(128);
  // `"deep": ` is 8 characters long; 127 more lead to the 128th bracket, the first one past the
  // limit.
  EXPECT_EQ(error_of<Journey>(too_deep),
            error_at("recursion limit exceeded", too_deep, too_deep.find(R"("deep": )") + 8 + 127));
}

TEST(JsonDecodeTest, FailsCleanlyOnDeepNesting) {
  // Far past the limit of 128, so the decoder has to stop by its own count rather than follow the
  // nesting down and run out of stack.
  constexpr std::size_t kLevels = 100'000;
  const std::string arrays = std::string(kLevels, '[') + std::string(kLevels, ']');
  EXPECT_EQ(
      error_of<AvailableSeatResult>(R"({"additionalSeats": [], "junk": )" + arrays + "}").message,
      "recursion limit exceeded");
  // A record's first value can not be an array: this fails early, and cleanly.
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>(arrays).message,
            "invalid type: an array, expected u8");
  // Left open, the same brackets fail differently: the missing end is reported ahead of the wrong
  // type in the third bracket, and its place is one past the last character.
  EXPECT_EQ(error_of<std::vector<JourneySearchResult>>(std::string(kLevels, '[')),
            (JsonError{"unclosed array or object", 1, kLevels + 1}));
  std::string objects;
  for (std::size_t i = 0; i < kLevels; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kLevels, '}');
  EXPECT_EQ(error_of<AvailableSeatResult>(objects).message, "recursion limit exceeded");
}

TEST(JsonDecodeTest, PlacesFaultsByLineAndColumn) {
  // The spaces inside the raw string count: in its third line four of them, the brace,
  // `"searchId":` and a space come before the string, which therefore starts in column 18.
  // Indenting the text anew would move it.
  EXPECT_EQ(error_of<AvailableSeatResult>(R"({
  "additionalSeats": [
    {"searchId": "4711", "journeyId": 17, "ticketClass": 2, "availableSeats": 12, "price": 49, "stretchIds": []}
  ]
})"),
            (JsonError{"invalid type: a string, expected u32", 3, 18}));
  const struct {
    std::string text;
    JsonError error;
  } cases[] = {
      {"", {"no JSON value", 1, 1}},
      {"  \n ", {"no JSON value", 2, 2}},
      {"{\"additionalSeats\": [\n\"abc]}", {"unclosed string", 2, 1}},
      {"{\"additionalSeats\": [], \"x\": \"a\tb\"}", {"control character in string", 1, 32}},
      {"{\"additionalSeats\": [], \"x\": \"\xff\"}", {"invalid UTF-8", 1, 31}},
      {R"({"additionalSeats": [1, 2)", {"unclosed array or object", 1, 26}},
      {R"({"additionalSeats": [}])", {"unexpected `}`", 1, 22}},
      {R"({"additionalSeats" []})", {"malformed object", 1, 20}},
      {"hello", {"expected a value", 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of<AvailableSeatResult>(c.text), c.error) << c.text;
  }
}

TEST(JsonDecodeTest, ReadsDateTimesWithTheirOffset) {
  // A space may stand for the `T` and the offset may lack its colon; `Z` is read as +00:00. The
  // offset is kept as given, not converted, so 13:00 with +02:00 does not become 11:00.
  const struct {
    std::string text;
    std::string rendering;
  } accepted[] = {
      {"2020-07-10T13:00:00+02:00", "2020-07-10T13:00:00+02:00"},
      {"2020-07-10 13:00:00+0200", "2020-07-10T13:00:00+02:00"},
      {"2020-07-10T11:00:00Z", "2020-07-10T11:00:00+00:00"},
  };
  for (const auto& c : accepted) {
    const auto journey = decode_json<Journey>(test_support::journey_json(17, 4711, c.text));
    ASSERT_TRUE(journey.has_value()) << c.text << ": " << journey.error().message;
    EXPECT_EQ(debug_string(journey->departure_date), c.rendering);
  }
  const std::string text = test_support::journey_json(17, 4711, "2020-07-10T13:00:00");
  // The stretch's departure comes first in the text.
  const std::size_t value_at = text.find("\"2020-07-10T13:00:00\"");
  // A time without an offset is refused. The column needs no plus one here: subtracting the
  // position of the last line break from that of the value already counts from 1.
  const std::string before = text.substr(0, value_at);
  EXPECT_EQ(error_of<Journey>(text),
            (JsonError{"invalid date-time `2020-07-10T13:00:00`", line_count(before),
                       value_at - before.rfind('\n')}));
  EXPECT_EQ(error_of<JourneyStretch>(
                R"([1, "", [3, 1, ""], "", 20200710, "", "2020-07-10T13:00:00Z", 0])"),
            (JsonError{"invalid type: a number, expected a date-time string", 1, 25}));
}

TEST(JsonDecodeTest, DecodesSearchAnswers) {
  const auto empty = decode_journey_search("[]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  const auto answer = decode_journey_search(test_support::search_answer_json(
      {test_support::journey_json(1, 10), test_support::journey_json(2, 20)}));
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  ASSERT_EQ(answer->size(), 1u);
  const JourneySearchResult& block = answer->front();
  EXPECT_EQ(block.direction, 1);
  EXPECT_TRUE(block.can_search_earlier);
  EXPECT_FALSE(block.can_search_later);
  EXPECT_EQ(block.search_type, 1);
  ASSERT_EQ(block.journeys.size(), 2u);
  EXPECT_EQ(block.journeys[1].id, 2u);
  EXPECT_EQ(block.journeys[1].search_id, 20u);

  const auto seats = decode_available_seat_result(test_support::seat_answer_json(
      {test_support::available_seats_json(2, 12), test_support::available_seats_json(1, 3)}));
  ASSERT_TRUE(seats.has_value()) << seats.error().message;
  ASSERT_EQ(seats->additional_seats.size(), 2u);
  EXPECT_EQ(seats->additional_seats[0],
            (AvailableSeats{4711, 17, 2, 12, Number{std::uint64_t{49}}, {1}}));
  EXPECT_EQ(seats->additional_seats[1].available_seats, 3u);

  // A long list gets its room at once from the entries so far; short entries
  // after long ones need more than that.
  std::vector<std::string> entries;
  std::vector<AvailableSeats> expected;
  // The first 2500 journey ids have seven digits, the rest one, so an estimate from the early,
  // longer entries is too small for the later ones. Entry 2503, for example, has ticket class 2,
  // 2503 seats and journey 3.
  for (std::uint32_t i = 0; i < 5000; ++i) {
    const std::uint32_t journey = i < 2500 ? 1000000 + i : i % 10;
    entries.push_back(test_support::available_seats_json(1 + i % 2, i, 4711, journey));
    expected.push_back(AvailableSeats{4711, journey, 1 + i % 2, i, Number{std::uint64_t{49}}, {1}});
  }
  const auto long_list = decode_available_seat_result(test_support::seat_answer_json(entries));
  ASSERT_TRUE(long_list.has_value()) << long_list.error().message;
  EXPECT_TRUE(long_list->additional_seats == expected);
}

// Strings with escapes are unescaped into a buffer the decoder reuses: each
// is its own text, whatever a longer one left there before it; one without
// escapes is read where it stands, and the two read alike. Keys too, out of
// the record's order.
TEST(JsonDecodeTest, StringsWithAndWithoutEscapesReadAlike) {
  const std::string long_text(150, 'x');
  // The long heading is unescaped before the short codes, so a buffer not cut to length would
  // leave `x` characters after `1K`. The keys for the heading and the codes are escaped too, and
  // `body` comes before `heading`, while the expected record below keeps field order.
  const auto decoded = decode_json<ProductNotification>(
      R"({"body": "Bikes ride free in \u00c6r\u00f8", "he\u0061ding": ")" + long_text +
      R"(\n", "location": 2, "product\u0043odes": ["2K", "1\u004b", "\u0031K", "a\\b", "", "\"", ")" +
      long_text + R"("]})");
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  EXPECT_EQ(*decoded, (ProductNotification{long_text + "\n",
                                           "Bikes ride free in \xC3\x86r\xC3\xB8",
                                           2,
                                           {"2K", "1K", "1K", "a\\b", "", "\"", long_text}}));
  const auto plain = decode_json<ProductNotification>(
      R"({"heading": "Bikes", "body": "Bikes ride free in \u00c6r\u00f8", "location": 2,)"
      R"( "productCodes": ["2K", "1K"]})");
  const auto escaped = decode_json<ProductNotification>(
      R"({"heading": "B\u0069kes", "body": "Bikes ride free in \u00c6r\u00f8", "location": 2,)"
      R"( "productCodes": ["\u0032K", "1K"]})");
  ASSERT_TRUE(plain.has_value()) << plain.error().message;
  ASSERT_TRUE(escaped.has_value()) << escaped.error().message;
  EXPECT_EQ(*escaped, *plain);
}

// The byte offset of a 1-based line and column.
std::size_t offset_of(const std::string& text, std::size_t line, std::size_t column) {
  // Steps over one line break per line, then goes to the column; the reverse of error_at. The line
  // has to exist, since a failed find would wrap round to 0 and start again from the top.
  std::size_t at = 0;
  for (std::size_t i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  return at + column - 1;
}

// An answer past 16 MiB is read by a parser dropped afterwards, which gives
// back the pages of its index already read while it reads a long list. What
// comes late in such an answer reads as it does in a short one: records,
// escapes, keys out of order, faults and their places.
TEST(JsonDecodeTest, LongAnswersReadAsShortOnes) {
  std::vector<std::string> journeys;
  std::size_t size = 0;
  // Adds journeys until the text passes 20 MiB, well above the 16 MiB mark. The 2 covers the comma
  // and line break between two journeys.
  for (std::uint32_t id = 0; size <= (std::size_t{20} << 20); ++id) {
    journeys.push_back(test_support::journey_json(id));
    size += journeys.back().size() + 2;
  }
  // The last journey's keys out of order, one of them escaped.
  const std::string in_order = "\"status\": 1,\n  \"journeyTime\": 150,";
  std::string& last = journeys.back();
  last.replace(last.find(in_order), in_order.size(),
               "\"journey\\u0054ime\": 150,\n  \"status\": 1,");
  const std::string answer = test_support::search_answer_json(journeys);

  auto one = decode_json<Journey>(test_support::journey_json(0));
  ASSERT_TRUE(one.has_value()) << one.error().message;
  // Builds the expected list from one short decode instead of a second long one. The id and the
  // ticket's copy of it are the two values that differ between journeys.
  std::vector<Journey> expected(journeys.size(), *one);
  for (std::uint32_t id = 0; id < expected.size(); ++id) {
    expected[id].id = id;
    expected[id].ticket_instances[0].journey_id = id;
  }
  const auto decoded = decode_journey_search(answer);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  ASSERT_EQ(decoded->size(), 1u);
  EXPECT_TRUE(decoded->front().journeys == expected);

  // A value of the wrong kind in the last journey.
  std::string wrong = answer;
  const std::size_t price_at = wrong.rfind("-3");
  wrong.replace(price_at, 2, "\"x\"");
  EXPECT_EQ(decode_journey_search(wrong).error(),
            error_at("invalid type: a string, expected a number", wrong, price_at));

  // A comma missing before the last journey, placed as between two journeys.
  const std::string two = test_support::search_answer_json(
      {test_support::journey_json(0), test_support::journey_json(1)});
  const auto missing_comma = [](std::string text) {
    // Removes just the comma and keeps the line break. Searching from the end for a line that
    // opens an object followed by `id` finds the last journey.
    text.erase(text.rfind(",\n{\n  \"id\""), 1);
    return text;
  };
  const std::string short_text = missing_comma(two);
  const std::string long_text = missing_comma(answer);
  const JsonError short_error = decode_journey_search(short_text).error();
  // The fault's distance from the line break before the last journey, measured in the two-journey
  // text. Added to the same spot in the long text it gives the place expected there, so the test
  // demands agreement without stating the exact position.
  const std::size_t past_comma =
      offset_of(short_text, short_error.line, short_error.column) - short_text.rfind("\n{\n");
  EXPECT_EQ(decode_journey_search(long_text).error(),
            error_at(short_error.message, long_text, long_text.rfind("\n{\n") + past_comma));

  // The next answer gets a parser of its own size.
  const auto short_answer = decode_journey_search(two);
  ASSERT_TRUE(short_answer.has_value()) << short_answer.error().message;
  EXPECT_EQ(short_answer->front().journeys.size(), 2u);
}

// Answer texts come with room past their end and are read where they stand;
// the parser reads ahead into that room, so whatever it holds must change
// nothing: value, fault, line and column all as from a copy of the text.
TEST(JsonDecodeTest, TextReadWhereItStandsDecodesAsACopyOfIt) {
  const std::string answer = test_support::search_answer_json(
      {test_support::journey_json(1, 10), test_support::journey_json(2, 20)});
  // Whole texts, and texts cut off early: before the last bracket, inside a date string, inside a
  // literal, after a number. Bytes past the end could wrongly complete the cut ones, say a `]`
  // after `[1` or an `e` after `[tru`.
  const std::string texts[] = {
      answer,
      answer.substr(0, answer.size() - 1),
      answer.substr(0, answer.find("T13:00")),
      "[]",
      "[] 1",
      "[1",
      "[tru",
      "[\"x\"",
      "12",
      "",
  };
  for (const std::string& text : texts) {
    const auto copied = decode_journey_search(text);
    for (const char past_end : {'"', '\\', '1', ']', ' ', 'e', '\0'}) {
      // Fills the text's room and the slack with one character, writes the text over the front and
      // shortens the string to it. Shortening keeps the capacity, which is passed on to tell the
      // decoder how much room there is past the end.
      std::string padded(text.size() + base::kTextSlack, past_end);
      padded.replace(0, text.size(), text);
      padded.resize(text.size());
      const auto in_place = decode_journey_search(padded, padded.capacity());
      ASSERT_EQ(in_place.has_value(), copied.has_value())
          << "text " << text.substr(0, 40) << ", past its end '" << past_end << "'";
      if (copied.has_value()) {
        EXPECT_EQ(*in_place, *copied);
      } else {
        EXPECT_EQ(in_place.error(), copied.error())
            << "text " << text.substr(0, 40) << ", past its end '" << past_end << "'";
      }
    }
  }
}

}  // namespace
}  // namespace kolvo
