#include <gtest/gtest.h>

#include <string>

#include "kolvo/json_decode.h"
#include "kolvo/records.h"
#include "printers.h"

namespace kolvo {
namespace {

// Keys in the record's order take a shorter road than others; whatever comes
// after them, or breaks the order, must be read as strictly all the same.
TEST(JsonKeyOrderTest, KeysAfterOrOutOfTheRecordsOrderAreReadAsStrictly) {
  const struct {
    std::string text;
    JsonError expected;
  } failing[] = {
      {R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": "", "id": 4})",
       {"duplicate field `id`", 1, 57}},
      {R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": "", "extra": [1, tru]})",
       {"invalid literal `tru`", 1, 70}},
      {R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": "" "more": 1})",
       {"malformed object", 1, 56}},
      {R"({"id": 3, "iconCssClass": "x", "transportTypeFamily": 1, "iconCssClass": "y"})",
       {"duplicate field `iconCssClass`", 1, 58}},
      {R"({"id": 3, "transportTypeFamily": 4294967296, "iconCssClass": "x"})",
       {"invalid value: integer `4294967296`, expected u32", 1, 34}},
      {R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": 5})",
       {"invalid type: a number, expected a string", 1, 53}},
  };
  for (const auto& c : failing) {
    const auto result = decode_json<TransportType>(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error(), c.expected) << c.text;
  }

  const struct {
    std::string text;
    TransportType expected;
  } decoding[] = {
      {R"({"transportTypeFamily": 1, "id": 3, "iconCssClass": "x"})", {3, 1, "x"}},
      // Escapes in a value read after the plain ones.
      {R"({"id": 3, "transportTypeFamily": 1, "iconCssClass": "a\"b\\c\u00e6d", "extra": {}})",
       {3, 1,
        "a\"b\\c\xC3\xA6"
        "d"}},
  };
  for (const auto& c : decoding) {
    const auto result = decode_json<TransportType>(c.text);
    ASSERT_TRUE(result.has_value()) << c.text << ": " << result.error().message;
    EXPECT_EQ(*result, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kolvo
