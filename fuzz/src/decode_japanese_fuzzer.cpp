/*
 * Runs check_decoders on the label at first byte modulo 3: byte 4 picks iso-2022-jp.
 */
#include <cstddef>
#include <cstdint>

#include "decoder_fuzz.h"

// The Japanese multi-byte decoders.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kLabels[] = {"euc-jp", "iso-2022-jp", "shift_jis"};
  return fuzz::check_decoders(kLabels, data, size);
}
