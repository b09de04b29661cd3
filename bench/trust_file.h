#pragma once

#include <string>

namespace bench {

// The path of a temporary file holding the platform's CA bundle (the one
// libcurl reads by default) followed by `ca_pem`: the trust the shell has
// with an extra CA, for clients that take one CA file. The file is removed
// when the process ends; empty when it could not be written.
std::string write_trust_file(const std::string& ca_pem);

}  // namespace bench
