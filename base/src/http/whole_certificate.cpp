// Apart from the files that include libcurl's header: on Windows that brings
// the system's own X509 names, which OpenSSL's extension header clashes with.
#include "whole_certificate.h"

#include <openssl/evp.h>
#include <openssl/x509v3.h>

namespace base {

bool is_whole_certificate(X509* cert) {
  const EVP_PKEY* key = X509_get0_pubkey(cert);
  return key != nullptr && EVP_PKEY_get_security_bits(key) > 0 &&
         (X509_get_extension_flags(cert) & EXFLAG_INVALID) == 0;
}

}  // namespace base
