#pragma once

#include <curl/curl.h>

#include "http_extra_ca.h"

namespace base {

// Makes every TLS connection of `easy` check certificates against the
// platform's trusted roots, and against the certificates of `extra` too when
// it is not null (it must then outlive the handle).
CURLcode trust_roots(CURL* easy, const ExtraCa* extra);

}  // namespace base
