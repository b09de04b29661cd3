#include <malloc.h>

#include "fresh_memory.h"

namespace bench {

void take_fresh_memory() {
  // glibc's initial threshold, held there.
  constexpr int kMmapThreshold = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace bench
