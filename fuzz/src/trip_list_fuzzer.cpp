#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "vendra/xml_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto trips =
      vendra::decode_trip_list(std::string_view(reinterpret_cast<const char*>(data), size));
  if (trips) {
    for (const auto& trip : *trips) FUZZ_CHECK(!trip.empty());
  }
  return 0;
}
