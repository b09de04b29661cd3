#include "http_platform_roots.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace base {
namespace {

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

// Verifies a server's chain against the platform's roots and ours. libcurl
// fills the platform's store from the Windows certificate store, keeps it for
// every later connection and may install it in the TLS context only after
// the context callback has run, so it is never changed or replaced: a store
// of our own, made from it once, verifies instead.
int verify_with_extra(X509_STORE_CTX* context, void* user) {
  auto* certs = static_cast<ExtraCa::Certs*>(user);
  X509_STORE* platform = X509_STORE_CTX_get0_store(context);
  if (certs->store == nullptr || certs->based_on != platform) {
    X509_STORE* store = combine(platform, certs->list);
    if (store == nullptr) {
      X509_STORE_CTX_set_error(context, X509_V_ERR_OUT_OF_MEM);
      return 0;
    }
    if (certs->store != nullptr) X509_STORE_free(certs->store);
    certs->store = store;
    certs->based_on = platform;
  }
  X509_STORE_CTX* ours = X509_STORE_CTX_new();
  if (ours == nullptr || X509_STORE_CTX_init(ours, certs->store, X509_STORE_CTX_get0_cert(context),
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

// libcurl is built with OpenSSL and no CA bundle here; the roots come from the
// Windows certificate store.
CURLcode trust_roots(CURL* easy, const ExtraCa* extra) {
  CURLcode code = curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_NATIVE_CA});
  if (code == CURLE_OK && extra != nullptr) {
    code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &verify_with_extra_too);
    if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &extra->certs());
  }
  return code;
}

}  // namespace base
