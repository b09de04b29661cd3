#pragma once

#include <cstddef>

namespace kolvo {

// The size of the memory pages that release_pages gives back; 0 where none
// are given back.
std::size_t released_page_size();

// Gives the whole pages of [from, from + length) back to the system: their
// contents are lost. `from` and `length` are multiples of the page size. A
// failure leaves the pages as they are, as not trying would.
void release_pages(void* from, std::size_t length);

}  // namespace kolvo
