/*
 * Decodes arbitrary bytes as a journey detail; a refusal passes, but an accepted one must have
 * stops and notes.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "vendra/xml_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto detail =
      vendra::decode_journey_detail(std::string_view(reinterpret_cast<const char*>(data), size));
  if (detail) FUZZ_CHECK(!detail->Stop.empty() && !detail->Note.empty());
  return 0;
}
