#include <malloc.h>

#include "fresh_memory.h"

namespace bench {

void take_fresh_memory() {
  // glibc's initial threshold, held there; and the free pages that earlier
  // runs left handed back.
  constexpr int kMmapThreshold = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  malloc_trim(0);
}

}  // namespace bench
