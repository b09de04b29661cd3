#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <openssl/x509.h>

#include "base/http_client.h"

namespace base {

// Whether libcurl speaks TLS through OpenSSL, whose stores the code here sets.
bool tls_backend_is_openssl();

// CA certificates read once from PEM text, trusted by a transfer besides the
// platform's roots.
class ExtraCa {
 public:
  struct Certs {
    std::vector<X509*> list;
    // The store that verifies with these certificates and the platform's
    // roots, made on first use, and the store it was made from where that
    // matters; only the transfer engine's thread touches these two.
    X509_STORE* store = nullptr;
    const X509_STORE* based_on = nullptr;
    Certs() = default;
    Certs(const Certs&) = delete;
    Certs& operator=(const Certs&) = delete;
    ~Certs();
  };

  static Result<std::shared_ptr<const ExtraCa>, HttpError> parse(std::string_view pem);
  ~ExtraCa();
  ExtraCa(const ExtraCa&) = delete;
  ExtraCa& operator=(const ExtraCa&) = delete;

  Certs& certs() const { return *certs_; }

 private:
  explicit ExtraCa(std::unique_ptr<Certs> certs);
  std::unique_ptr<Certs> certs_;
};

}  // namespace base
