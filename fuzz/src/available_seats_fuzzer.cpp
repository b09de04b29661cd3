/*
 * Decodes arbitrary bytes as an available-seat answer and checks whichever outcome results.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "kolvo/json_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = kolvo::decode_available_seat_result(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!result) {
    // Lines and columns count from 1, so a zero in either fails the check.
    FUZZ_CHECK(result.error().line >= 1 && result.error().column >= 1);
    return 0;
  }
  // The shell prints the seats in their debug form.
  FUZZ_CHECK(!kolvo::debug_string(result->additional_seats).empty());
  return 0;
}
