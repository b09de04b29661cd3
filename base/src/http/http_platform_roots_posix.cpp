#include "http_platform_roots.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace base {
namespace {

// Where the system's libcurl was built to find the platform's roots: a
// directory of one certificate per file under a hash of its name, and a
// bundle of them all.
struct RootsPlace {
  std::string directory;
  std::string bundle;
};

// Whether a directory holds certificates under the hashed names that
// lookups by name need ("5ad8a5d6.0"); some systems keep only a bundle there.
bool has_hashed_names(const char* directory) {
  DIR* listing = opendir(directory);
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    const auto is_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (name.size() >= 10 && name[8] == '.' &&
        std::all_of(name.begin(), name.begin() + 8, is_hex) &&
        std::all_of(name.begin() + 9, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      found = true;
      break;
    }
  }
  closedir(listing);
  return found;
}

RootsPlace find_roots() {
  RootsPlace place;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return place;
  const char* path = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &path) == CURLE_OK && path != nullptr &&
      has_hashed_names(path)) {
    place.directory = path;
  }
  path = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
    place.bundle = path;
  }
  curl_easy_cleanup(easy);
  return place;
}

// A new store trusting the platform's roots. From the directory a root is
// read when a chain first needs it, and kept: the first connection reads the
// one or two it needs instead of parsing the whole bundle, which took most of
// the program's start-up and a large part of its memory. Without a directory
// the bundle is read whole.
X509_STORE* new_platform_store() {
  static const RootsPlace place = find_roots();
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  if (!place.directory.empty()) {
    X509_STORE_load_path(store, place.directory.c_str());
  } else if (!place.bundle.empty()) {
    X509_STORE_load_file(store, place.bundle.c_str());
  }
  // A store that could not be filled trusts nothing, and every chain fails.
  ERR_clear_error();
  return store;
}

// One store for every connection of the process, so that each root is read
// at most once; kept until the process ends.
X509_STORE* platform_store() {
  static X509_STORE* const store = new_platform_store();
  return store;
}

// The platform's roots and the extra certificates, in a store of their own so
// that no other client comes to trust them.
X509_STORE* extra_store(ExtraCa::Certs& certs) {
  if (certs.store == nullptr) {
    certs.store = new_platform_store();
    if (certs.store == nullptr) return nullptr;
    // A certificate already among the roots is refused as a duplicate; fine.
    for (X509* cert : certs.list) X509_STORE_add_cert(certs.store, cert);
    ERR_clear_error();
  }
  return certs.store;
}

CURLcode use_store(CURL* /*easy*/, void* ssl_ctx, void* user) {
  X509_STORE* store =
      user == nullptr ? platform_store() : extra_store(*static_cast<ExtraCa::Certs*>(user));
  if (store == nullptr) return CURLE_OUT_OF_MEMORY;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
  return CURLE_OK;
}

}  // namespace

// The TLS context gets the store; libcurl is told to load no roots itself.
// Runs only on the transfer engine's thread, as do the stores' changes.
CURLcode trust_roots(CURL* easy, const ExtraCa* extra) {
  if (!tls_backend_is_openssl()) return CURLE_OK;  // libcurl's own defaults
  CURLcode code = curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  if (code == CURLE_OK) {
    code = curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  // libcurl would otherwise keep the first connection's store for every
  // later one, whichever client made it; the stores here are kept already.
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &use_store);
  if (code == CURLE_OK) {
    code =
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, extra == nullptr ? nullptr : &extra->certs());
  }
  return code;
}

}  // namespace base
