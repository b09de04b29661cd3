#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace standin {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// A CA and a server certificate it signed, made in memory for one run.
struct Credentials {
  std::string ca_pem;
  std::string ca_key_pem;  // for tests that issue other certificates in the CA's name
  X509Ptr server_cert;
  PkeyPtr server_key;
};

struct CredentialOptions {
  std::string host;  // the DNS name in the server certificate's subjectAltName
  bool expired = false;
};

// Empty `error` on success; otherwise the step that failed and OpenSSL's reason.
struct CredentialsResult {
  Credentials credentials;
  std::string error;
};

CredentialsResult make_credentials(const CredentialOptions& options);

}  // namespace standin
