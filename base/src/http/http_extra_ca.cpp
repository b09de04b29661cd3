#include "http_extra_ca.h"

#include <string_view>
#include <vector>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace base {

struct ExtraCa::Certs {
  std::vector<X509*> list;
  ~Certs() {
    for (X509* cert : list) X509_free(cert);
  }
};

namespace {

bool tls_backend_is_openssl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr &&
         std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

// Runs when libcurl has set up a connection's TLS context with the platform's
// roots; adding to that store keeps them and trusts ours as well.
CURLcode add_certs_to_store(CURL* /*easy*/, void* ssl_ctx, void* user) {
  const auto* certs = static_cast<const ExtraCa::Certs*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  for (X509* cert : certs->list) {
    // A store kept between connections may hold it already; that is fine.
    X509_STORE_add_cert(store, cert);
  }
  ERR_clear_error();
  return CURLE_OK;
}

}  // namespace

Result<std::shared_ptr<const ExtraCa>, HttpError> ExtraCa::parse(std::string_view pem) {
  if (!tls_backend_is_openssl()) {
    return fail(HttpError{"an extra CA certificate needs libcurl built with OpenSSL"});
  }
  auto certs = std::make_unique<Certs>();
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return fail(HttpError{"cannot read the extra CA certificate"});
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    certs->list.push_back(cert);
  }
  BIO_free(bio);
  // The loop ends with "no start line" after the last certificate.
  ERR_clear_error();
  if (certs->list.empty()) {
    return fail(HttpError{"the extra CA text holds no PEM certificate"});
  }
  return std::shared_ptr<const ExtraCa>(new ExtraCa(std::move(certs)));
}

ExtraCa::ExtraCa(std::unique_ptr<Certs> certs) : certs_(std::move(certs)) {}

ExtraCa::~ExtraCa() = default;

void ExtraCa::install(CURL* easy) const {
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &add_certs_to_store);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, certs_.get());
}

}  // namespace base
