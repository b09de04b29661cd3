/*
 * Decodes arbitrary bytes as a journey search: a refusal must carry a position counted from 1, and
 * each decoded journey must print as something.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "kolvo/json_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto blocks =
      kolvo::decode_journey_search(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!blocks) {
    FUZZ_CHECK(blocks.error().line >= 1 && blocks.error().column >= 1);
    return 0;
  }
  // The shell prints journeys in their debug form.
  for (const auto& block : *blocks) {
    // A result without blocks or journeys passes, as nothing here requires one.
    for (const auto& journey : block.journeys) FUZZ_CHECK(!kolvo::debug_string(journey).empty());
  }
  return 0;
}
