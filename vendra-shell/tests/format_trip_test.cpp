/*
 * Pins the exact text format_trip gives for a trip: one numbered row per leg, with newlines
 * between rows only. Origins are right-aligned and leg names left-aligned to the longest in the
 * trip, while times and destinations are written unpadded. Both tests build their legs with the
 * same helper.
 */
#include "vendra-shell/format_trip.h"

#include <gtest/gtest.h>

namespace vendra_shell {
namespace {

// Takes its arguments in the order a row prints them, so the arrival time comes before the
// destination.
vendra::Leg leg(std::string origin, std::string departure, std::string name, std::string arrival,
                std::string destination) {
  vendra::Leg leg;
  leg.name = std::move(name);
  leg.Origin.name = std::move(origin);
  leg.Origin.time = std::move(departure);
  leg.Destination.name = std::move(destination);
  leg.Destination.time = std::move(arrival);
  return leg;
}

TEST(FormatTripTest, Tables) {
  const auto first = leg("North Square", "10:15", "Bus 5A", "10:31", "Harbour");
  const auto second = leg("Harbour", "10:35", "Bus 350S", "11:05", "Island Quay");
  struct Case {
    vendra::Trip trip;
    std::string_view table;
  };
  // Widths count bytes but padding counts characters: "Nørreport" is 10 bytes and 9 characters, so
  // it gets one extra space and the 7-character "Kongens" gets three.
  const Case cases[] = {
      {{}, ""},
      {{first}, "[1] North Square [10:15] -- Bus 5A -> [10:31] Harbour"},
      {{first, second},
       "[1] North Square [10:15] -- Bus 5A   -> [10:31] Harbour\n"
       "[2]      Harbour [10:35] -- Bus 350S -> [11:05] Island Quay"},
      // The longest origin has a two-byte letter: one column more on the left.
      {{leg("Nørreport", "09:00", "M1", "09:04", "Kongens"),
        leg("Kongens", "09:05", "M1", "09:09", "X")},
       "[1]  Nørreport [09:00] -- M1 -> [09:04] Kongens\n"
       "[2]    Kongens [09:05] -- M1 -> [09:09] X"},
      {{leg("Norreport", "09:00", "M1", "09:04", "Kongens"),
        leg("Kongens", "09:05", "M1", "09:09", "X")},
       "[1] Norreport [09:00] -- M1 -> [09:04] Kongens\n"
       "[2]   Kongens [09:05] -- M1 -> [09:09] X"},
      // A long leg name is written whole; the others are padded to its bytes.
      {{leg("A", "1", "Regional train towards the coast", "2", "B"),
        leg("B", "3", "Bus", "4", "C")},
       "[1] A [1] -- Regional train towards the coast -> [2] B\n"
       "[2] B [3] -- Bus                              -> [4] C"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_trip(c.trip), c.table);
}

TEST(FormatTripTest, LegNumbersAreNotPadded) {
  // Ten equal legs are the fewest that give a two-digit number; "[10]" then pushes its row one
  // column right.
  vendra::Trip trip(10, leg("A", "1", "L", "2", "B"));
  const auto table = format_trip(trip);
  EXPECT_NE(table.find("[9] A [1] -- L -> [2] B\n[10] A [1] -- L -> [2] B"), std::string::npos);
  // Ending in the last destination's letter proves there is no trailing newline.
  EXPECT_EQ(table.back(), 'B');
}

}  // namespace
}  // namespace vendra_shell
