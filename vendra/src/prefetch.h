#pragma once

#include <cstddef>

namespace vendra {

// Asks for the memory from `address` on, `size` bytes, to be brought into
// the cache for writing: a hint, which a compiler without it leaves out.
inline void prefetch_for_write(const void* address, std::size_t size) {
#if defined(__GNUC__)
  constexpr std::size_t kLine = 64;
  const auto* const first = static_cast<const char*>(address);
  for (std::size_t offset = 0; offset < size; offset += kLine) {
    __builtin_prefetch(first + offset, 1);
  }
#else
  (void)address;
  (void)size;
#endif
}

}  // namespace vendra
