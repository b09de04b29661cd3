#pragma once

#include <openssl/x509.h>

namespace base {

// Whether a certificate came out of its reading whole: one read while memory
// ran short can lack its key, part of the key or the extensions that make it
// a CA, and no verification would then say why it refuses it.
bool is_whole_certificate(X509* cert);

}  // namespace base
