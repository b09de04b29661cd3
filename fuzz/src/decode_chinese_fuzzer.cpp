/*
 * Runs check_decoders on one of three labels; reordering them changes what saved inputs test.
 */
#include <cstddef>
#include <cstdint>

#include "decoder_fuzz.h"

// The Chinese multi-byte decoders.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr const char* kLabels[] = {"gb18030", "gbk", "big5"};
  return fuzz::check_decoders(kLabels, data, size);
}
