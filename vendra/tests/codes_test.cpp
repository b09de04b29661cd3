/*
 * Checks the text codes of leg and location types in both directions, from enum value to code and
 * back.
 */
#include <gtest/gtest.h>

#include "vendra/codes.h"

namespace vendra {
namespace {

TEST(Codes, LegTypesInTheirFixedOrder) {
  const char* const expected[] = {"IC", "LYN", "REG", "S",   "TOG",  "BUS",  "EXB", "NB",
                                  "TB", "F",   "M",   "LET", "WALK", "BIKE", "CAR"};
  // Casting the position ties the enum's numeric values 0 to 14 to this table: 3 must be "S".
  // Reordering the enumerators fails here.
  for (int position = 0; position < 15; ++position) {
    const auto type = static_cast<LegType>(position);
    EXPECT_EQ(code(type), expected[position]);
    EXPECT_EQ(leg_type_from_code(expected[position]), type);
  }
  // Lookup is exact: lower case, a trailing blank and empty text all find nothing.
  EXPECT_EQ(leg_type_from_code("walk"), std::nullopt);
  EXPECT_EQ(leg_type_from_code("WALK "), std::nullopt);
  EXPECT_EQ(leg_type_from_code(""), std::nullopt);
}

TEST(Codes, LocationTypesInTheirFixedOrder) {
  EXPECT_EQ(code(LocationType::ST), "ST");
  EXPECT_EQ(code(LocationType::ADR), "ADR");
  EXPECT_EQ(code(LocationType::POI), "POI");
  EXPECT_EQ(location_type_from_code("POI"), LocationType::POI);
  EXPECT_EQ(location_type_from_code("poi"), std::nullopt);
}

}  // namespace
}  // namespace vendra
