#include "http_platform_roots.h"

#include <curl/curl.h>

namespace base {

// libcurl is built with OpenSSL and no CA bundle here; the roots come from the
// Windows certificate store.
long platform_roots_ssl_options() { return CURLSSLOPT_NATIVE_CA; }

}  // namespace base
