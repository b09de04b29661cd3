#include "http_extra_ca.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "whole_certificate.h"

namespace base {

ExtraCa::Certs::~Certs() {
  for (X509* cert : list) X509_free(cert);
  if (store != nullptr) X509_STORE_free(store);
}

bool tls_backend_is_openssl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->ssl_version != nullptr &&
         std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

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
    if (!is_whole_certificate(cert)) {
      X509_free(cert);
      BIO_free(bio);
      return fail(HttpError{"cannot read the extra CA certificate"});
    }
    try {
      certs->list.push_back(cert);
    } catch (...) {
      // The caller turns a failed allocation into the client's failure.
      X509_free(cert);
      BIO_free(bio);
      throw;
    }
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

}  // namespace base
