/*
 * Decodes arbitrary bytes as a location list; a refusal passes, while an accepted list must hold
 * at least one location.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "vendra/xml_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto locations =
      vendra::decode_location_list(std::string_view(reinterpret_cast<const char*>(data), size));
  if (locations) {
    FUZZ_CHECK(!locations->empty());
    for (const auto& location : *locations) {
      // Only stops are printed; a location of another kind passes unchecked.
      if (const auto* stop = std::get_if<vendra::StopLocation>(&location)) {
        FUZZ_CHECK(!vendra::debug_string(*stop).empty());
      }
    }
  }
  return 0;
}
