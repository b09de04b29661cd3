#pragma once

namespace base {

// The CURLOPT_SSL_OPTIONS bits that make libcurl check certificates against
// the platform's own trusted roots.
long platform_roots_ssl_options();

}  // namespace base
