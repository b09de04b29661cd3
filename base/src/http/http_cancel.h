#pragma once

#include <cstdint>

#include <curl/curl.h>

namespace base {

// How many times cancel_all_requests() has run; a request started while the
// count was lower than it is now has been cancelled.
std::uint64_t cancel_count();

// A multi handle listed here is woken by cancel_all_requests(). It must be
// removed before it is cleaned up.
void watch_for_cancel(CURLM* multi);
void stop_watching_for_cancel(CURLM* multi);

}  // namespace base
