/*
 * Parses arbitrary bytes as an RFC 3339 time and checks an accepted value's field ranges, then its
 * round trip through text.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "kolvo/rfc3339.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed =
      kolvo::parse_rfc3339(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  FUZZ_CHECK(parsed->month >= 1 && parsed->month <= 12);
  FUZZ_CHECK(parsed->day >= 1 && parsed->day <= 31);
  // Second 60 is let through for leap seconds.
  FUZZ_CHECK(parsed->hour <= 23 && parsed->minute <= 59 && parsed->second <= 60);
  FUZZ_CHECK(parsed->nanosecond < 1'000'000'000);
  // Offsets stay strictly within a day either way: 86'399 passes, 86'400 fails.
  FUZZ_CHECK(parsed->offset_seconds > -86'400 && parsed->offset_seconds < 86'400);
  // The text form reads back to the same value.
  FUZZ_CHECK(kolvo::parse_rfc3339(kolvo::debug_string(*parsed)) == parsed);
  return 0;
}
