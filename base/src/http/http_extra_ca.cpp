#include "http_extra_ca.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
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
  // The platform's roots and ours, made from the store it was based on;
  // only the transfer engine's thread touches these two.
  X509_STORE* combined = nullptr;
  const X509_STORE* based_on = nullptr;
  ~Certs() {
    for (X509* cert : list) X509_free(cert);
    if (combined != nullptr) X509_STORE_free(combined);
  }
};

namespace {

bool tls_backend_is_openssl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr &&
         std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

// A new store holding what `platform` holds, with its verification flags,
// and `extra` besides.
X509_STORE* combine(X509_STORE* platform, const std::vector<X509*>& extra) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  X509_VERIFY_PARAM_set1(X509_STORE_get0_param(store), X509_STORE_get0_param(platform));
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(platform);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509_OBJECT* object = sk_X509_OBJECT_value(objects, i);
    if (X509* cert = X509_OBJECT_get0_X509(object)) X509_STORE_add_cert(store, cert);
    if (X509_CRL* crl = X509_OBJECT_get0_X509_CRL(object)) X509_STORE_add_crl(store, crl);
  }
  // A certificate already among the roots is refused as a duplicate; fine.
  for (X509* cert : extra) X509_STORE_add_cert(store, cert);
  ERR_clear_error();
  return store;
}

// Verifies a server's chain against the platform's roots and ours. The
// platform's store is parsed once and shared by every client, and libcurl
// may install it in the TLS context only after the context callback has run,
// so it is never changed or replaced: a store of our own, made from it once,
// verifies instead.
int verify_with_extra(X509_STORE_CTX* context, void* user) {
  auto* certs = static_cast<ExtraCa::Certs*>(user);
  X509_STORE* platform = X509_STORE_CTX_get0_store(context);
  if (certs->combined == nullptr || certs->based_on != platform) {
    X509_STORE* store = combine(platform, certs->list);
    if (store == nullptr) {
      X509_STORE_CTX_set_error(context, X509_V_ERR_OUT_OF_MEM);
      return 0;
    }
    if (certs->combined != nullptr) X509_STORE_free(certs->combined);
    certs->combined = store;
    certs->based_on = platform;
  }
  X509_STORE_CTX* ours = X509_STORE_CTX_new();
  if (ours == nullptr ||
      X509_STORE_CTX_init(ours, certs->combined, X509_STORE_CTX_get0_cert(context),
                          X509_STORE_CTX_get0_untrusted(context)) != 1) {
    X509_STORE_CTX_free(ours);
    X509_STORE_CTX_set_error(context, X509_V_ERR_OUT_OF_MEM);
    return 0;
  }
  X509_VERIFY_PARAM_set1(X509_STORE_CTX_get0_param(ours), X509_STORE_CTX_get0_param(context));
  const int verified = X509_verify_cert(ours);
  X509_STORE_CTX_set_error(context, X509_STORE_CTX_get_error(ours));
  X509_STORE_CTX_set_error_depth(context, X509_STORE_CTX_get_error_depth(ours));
  X509_STORE_CTX_free(ours);
  return verified == 1 ? 1 : 0;
}

CURLcode verify_with_extra_too(CURL* /*easy*/, void* ssl_ctx, void* user) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_ctx), &verify_with_extra, user);
  return CURLE_OK;
}

}  // namespace

Result<std::shared_ptr<const ExtraCa>, HttpError> ExtraCa::parse(std::string_view pem) {
  if (!tls_backend_is_openssl()) {
    return fail(HttpError{"an extra CA certificate needs libcurl built with OpenSSL"});
  }
  // Clients that trust the same text share one ExtraCa, and with it the
  // store made for their connections, which is then made once.
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<const ExtraCa>, std::less<>> known;
  std::lock_guard lock(mutex);
  if (const auto it = known.find(pem); it != known.end()) {
    if (auto alive = it->second.lock()) return alive;
  }
  std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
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
  std::shared_ptr<const ExtraCa> made(new ExtraCa(std::move(certs)));
  known.emplace(pem, made);
  return made;
}

ExtraCa::ExtraCa(std::unique_ptr<Certs> certs) : certs_(std::move(certs)) {}

ExtraCa::~ExtraCa() = default;

void ExtraCa::install(CURL* easy) const {
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &verify_with_extra_too);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, certs_.get());
}

}  // namespace base
