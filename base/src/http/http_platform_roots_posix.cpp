#include "http_platform_roots.h"

namespace base {

// The system's libcurl already reads the system's CA bundle.
long platform_roots_ssl_options() { return 0; }

}  // namespace base
