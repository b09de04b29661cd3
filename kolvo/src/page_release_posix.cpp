/*
 * Takes the page size from sysconf and gives pages back through madvise.
 */
#include <sys/mman.h>
#include <unistd.h>

#include "page_release.h"

namespace kolvo {

std::size_t released_page_size() {
  const long size = sysconf(_SC_PAGESIZE);
  const auto page = static_cast<std::size_t>(size > 0 ? size : 0);
  // A failed sysconf yields -1, already 0 here; 4096 & 4095 is 0, so 4096 passes.
  return (page & (page - 1)) == 0 ? page : 0;
}

void release_pages(void* from, std::size_t length) { (void)madvise(from, length, MADV_DONTNEED); }

}  // namespace kolvo
