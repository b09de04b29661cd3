#pragma once

#include <cstdint>

#include "encoding_index.h"

namespace base {

// The index code point for `pointer`, 0 where the index has none.

inline char32_t table_code_point(const char16_t* table, std::uint32_t first, std::uint32_t size,
                                 std::uint32_t pointer) {
  // A pointer below `first` wraps around to far beyond `size`.
  const std::uint32_t at = pointer - first;
  return at < size ? table[at] : 0;
}

inline char32_t gb18030_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  return table_code_point(kGb18030, kGb18030First, kGb18030Size, pointer);
}

inline char32_t big5_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  const std::uint32_t at = pointer - kBig5First;
  if (at >= kBig5Size || kBig5[at] == 0) return 0;
  const bool plane_2 = ((kBig5Plane2[at / 32] >> (at % 32)) & 1) != 0;
  return kBig5[at] + (plane_2 ? 0x20000 : 0);
}

inline char32_t jis0208_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  return table_code_point(kJis0208, kJis0208First, kJis0208Size, pointer);
}

inline char32_t jis0212_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  return table_code_point(kJis0212, kJis0212First, kJis0212Size, pointer);
}

inline char32_t euc_kr_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  return table_code_point(kEucKr, kEucKrFirst, kEucKrSize, pointer);
}

// The four-byte pointers' code point, 0 for a pointer without one.
char32_t gb18030_ranges_code_point(std::uint32_t pointer);

}  // namespace base
