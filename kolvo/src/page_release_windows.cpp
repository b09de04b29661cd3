#include "page_release.h"

namespace kolvo {

// Kept on Windows: the peak there holds the whole index, as it did before
// pages were given back elsewhere.
std::size_t released_page_size() { return 0; }

void release_pages(void* /*from*/, std::size_t /*length*/) {}

}  // namespace kolvo
