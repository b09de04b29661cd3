/*
 * Fixes the exact text that debug_string gives for a stop location and for two kinds of planner
 * error, including escapes and nesting.
 */
#include <gtest/gtest.h>

#include "vendra/location_list.h"
#include "vendra/planner_error.h"

namespace vendra {
namespace {

TEST(DebugString, StopLocationFieldsInDeclarationOrder) {
  EXPECT_EQ(debug_string(StopLocation{.name = "North Square St.", .x = -1, .y = 2, .id = 3}),
            R"(StopLocation { name: "North Square St.", x: -1, y: 2, id: 3 })");
  // Quote, backslash and newline come out as two-character escapes, while ø passes unchanged. The
  // lowest id is written as a subtraction because 9223372036854775808 does not fit a signed 64-bit
  // literal.
  EXPECT_EQ(debug_string(StopLocation{.name = "Quay \"7\" \\ Kø\n",
                                      .x = -2147483648,
                                      .y = 2147483647,
                                      .id = -9223372036854775807 - 1}),
            R"(StopLocation { name: "Quay \"7\" \\ Kø\n", x: -2147483648, y: 2147483647, )"
            R"(id: -9223372036854775808 })");
}

TEST(DebugString, PlannerErrorNamesVariantAndPayload) {
  // Only the message is given, so status prints as its default, 0.
  EXPECT_EQ(debug_string(PlannerError{PlannerError::Http{{"connection refused"}}}),
            R"(Http(HttpError { message: "connection refused", status: 0 }))");
  EXPECT_EQ(debug_string(PlannerError{XMLDeserialize{{"unknown code `\"` here"}}}),
            R"(XMLDeserialize(XmlError { message: "unknown code `\"` here" }))");
}

}  // namespace
}  // namespace vendra
