#pragma once

#include <string>

namespace bench {

// The path of a temporary file holding `contents`, removed when the process
// ends; empty when it could not be written.
std::string write_temporary_file(const std::string& contents);

// The path of a temporary file holding the platform's CA bundle (the one
// libcurl reads by default) followed by `ca_pem`: the trust the shell has
// with an extra CA, for clients that take one CA file. Removed and empty as
// above.
std::string write_trust_file(const std::string& ca_pem);

}  // namespace bench
