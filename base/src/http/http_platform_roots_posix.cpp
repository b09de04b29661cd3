#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "http_platform_roots.h"
#include "http_root_files_posix.h"

namespace base {
namespace {

// The bundle's certificates, read whole the first time a chain needs a root
// that the directory does not serve, and then kept for every store: a bundle
// is parsed at most once per process, and not at all while the directory
// serves every chain.
class Bundle {
 public:
  explicit Bundle(std::string path) : path_(std::move(path)) {}
  ~Bundle() {
    for (X509* cert : certs_) X509_free(cert);
  }
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // Puts the certificates whose subject is `name` into `store`, and the
  // first of them into `found` unless that is null; whether there was one.
  // `found` then holds no reference of its own: the caller takes one, as it
  // does from the directory's lookup.
  bool add_matching(X509_STORE* store, const X509_NAME* name, X509_OBJECT* found) {
    std::lock_guard lock(mutex_);
    if (!read_ && !read()) return false;
    bool any = false;
    for (X509* cert : certs_) {
      if (X509_NAME_cmp(X509_get_subject_name(cert), name) != 0) continue;
      // One already in the store is refused as a duplicate; fine.
      X509_STORE_add_cert(store, cert);
      if (found == nullptr) {
        any = true;
      } else if (!any && X509_OBJECT_set1_X509(found, cert) == 1) {
        X509_free(cert);
        any = true;
      }
    }
    ERR_clear_error();
    return any;
  }

  // Whether a lookup has read it, or found that it cannot be opened.
  bool was_read() {
    std::lock_guard lock(mutex_);
    return read_;
  }

 private:
  // A bundle that cannot be opened trusts nothing, as it would for libcurl;
  // one that fails to parse is tried again at the next lookup.
  bool read() {
    BIO* file = BIO_new_file(path_.c_str(), "r");
    if (file == nullptr) {
      ERR_clear_error();
      read_ = true;
      return true;
    }
    STACK_OF(X509_INFO)* entries = PEM_X509_INFO_read_bio(file, nullptr, nullptr, nullptr);
    BIO_free(file);
    if (entries == nullptr) {
      ERR_clear_error();
      return false;
    }
    bool complete = true;
    try {
      for (int i = 0; i < sk_X509_INFO_num(entries); ++i) {
        X509* cert = sk_X509_INFO_value(entries, i)->x509;
        if (cert == nullptr) continue;
        certs_.push_back(cert);
        X509_up_ref(cert);
      }
    } catch (const std::bad_alloc&) {
      complete = false;
    }
    sk_X509_INFO_pop_free(entries, X509_INFO_free);
    if (!complete) {
      for (X509* cert : certs_) X509_free(cert);
      certs_.clear();
      return false;
    }
    read_ = true;
    return true;
  }

  const std::string path_;
  std::mutex mutex_;
  bool read_ = false;           // guarded by mutex_
  std::vector<X509*> certs_{};  // guarded by mutex_
};

using BundleRef = std::shared_ptr<Bundle>;

int look_up_in_bundle(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                      X509_OBJECT* found) {
  if (type != X509_LU_X509) return 0;
  const auto* bundle = static_cast<const BundleRef*>(X509_LOOKUP_get_method_data(lookup));
  if (bundle == nullptr) return 0;
  try {
    return (*bundle)->add_matching(X509_LOOKUP_get_store(lookup), name, found) ? 1 : 0;
  } catch (...) {
    return 0;  // nothing may pass through OpenSSL
  }
}

void free_bundle_lookup(X509_LOOKUP* lookup) {
  delete static_cast<BundleRef*>(X509_LOOKUP_get_method_data(lookup));
}

// Made once; a failure to make it is tried again.
X509_LOOKUP_METHOD* bundle_method() {
  static std::mutex mutex;
  static X509_LOOKUP_METHOD* method = nullptr;
  std::lock_guard lock(mutex);
  if (method == nullptr) {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("vendra bundle");
    if (made == nullptr || X509_LOOKUP_meth_set_get_by_subject(made, &look_up_in_bundle) != 1 ||
        X509_LOOKUP_meth_set_free(made, &free_bundle_lookup) != 1) {
      X509_LOOKUP_meth_free(made);
      return nullptr;
    }
    method = made;
  }
  return method;
}

// Where a store's issuer look-up finds the bundle: the data of the store's
// bundle lookup, which lives as long as the store. Made once; a failure to
// make it is tried again.
int bundle_index() {
  static std::mutex mutex;
  static int index = -1;
  std::lock_guard lock(mutex);
  if (index < 0) index = X509_STORE_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Whether `candidate`'s key made the signature on `cert`. Key identifiers in
// both name the key, and X509_check_issued has found them equal; only without
// them does the signature itself tell (a root of the same name with another
// key), at the cost of a verification.
bool signed_by(X509* cert, X509* candidate) {
  // A root itself: OpenSSL does not check a trusted root's own signature.
  if (X509_cmp(cert, candidate) == 0) return true;
  if (X509_get0_authority_key_id(cert) != nullptr &&
      X509_get0_subject_key_id(candidate) != nullptr) {
    return true;
  }
  EVP_PKEY* key = X509_get0_pubkey(candidate);
  return key != nullptr && X509_verify(cert, key) == 1;
}

// Among the store's certificates of the name of `cert`'s issuer (its lookups
// asked first when it holds none), the one that issued `cert` and is within
// its dates, with a reference of its own; else the one that issued it and
// expired last, so that the failure says what is wrong; else null.
X509* best_issuer(X509_STORE_CTX* ctx, X509* cert, bool& in_dates) {
  in_dates = false;
  STACK_OF(X509)* candidates = X509_STORE_CTX_get1_certs(ctx, X509_get_issuer_name(cert));
  const X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
  X509* best = nullptr;
  for (int i = 0; i < sk_X509_num(candidates) && !in_dates; ++i) {
    X509* candidate = sk_X509_value(candidates, i);
    if (X509_check_issued(candidate, cert) != X509_V_OK || !signed_by(cert, candidate)) continue;
    if (X509_cmp_timeframe(param, X509_get0_notBefore(candidate), X509_get0_notAfter(candidate)) ==
        0) {
      best = candidate;
      in_dates = true;
    } else if (best == nullptr ||
               ASN1_TIME_compare(X509_get0_notAfter(candidate), X509_get0_notAfter(best)) > 0) {
      best = candidate;
    }
  }
  if (best != nullptr && X509_up_ref(best) != 1) best = nullptr;
  sk_X509_pop_free(candidates, X509_free);
  return best;
}

// Puts the bundle's certificates of `name` into `store`; whether there were any.
bool add_from_bundle(X509_STORE* store, const X509_NAME* name) noexcept {
  const int index = bundle_index();
  const auto* bundle =
      index < 0 ? nullptr : static_cast<const BundleRef*>(X509_STORE_get_ex_data(store, index));
  if (bundle == nullptr) return false;
  try {
    return (*bundle)->add_matching(store, name, nullptr);
  } catch (...) {
    return false;  // nothing may pass through OpenSSL
  }
}

// The stores' issuer look-up. OpenSSL's own takes whatever the first lookup
// gives of the issuer's name, so another root of that name in the directory,
// or an expired copy of the root, hid the bundle's root; and after a bad
// signature it tries no other. This one chooses before OpenSSL verifies, and
// asks the bundle whenever the directory holds no certificate of the name
// that issued `cert` and is within its dates: a run that the directory serves
// never reads the bundle.
int look_up_issuer(X509** issuer, X509_STORE_CTX* ctx, X509* cert) {
  ERR_set_mark();
  bool in_dates = false;
  X509* best = best_issuer(ctx, cert, in_dates);
  if (!in_dates && add_from_bundle(X509_STORE_CTX_get0_store(ctx), X509_get_issuer_name(cert))) {
    X509_free(best);
    best = best_issuer(ctx, cert, in_dates);
  }
  ERR_pop_to_mark();
  *issuer = best;
  return best != nullptr ? 1 : 0;
}

// What the process trusts: kept until it ends, so that nothing of it is freed
// after OpenSSL has been cleaned up at exit.
struct Roots {
  std::mutex mutex;
  std::optional<RootFiles> files;  // libcurl's places, found once, or a test's
  BundleRef bundle;                // of files->bundle, made on first use
  X509_STORE* shared = nullptr;    // the store of every client without an extra CA
};

Roots& roots() {
  static Roots* const kept = new Roots;
  return *kept;
}

// The places libcurl was built with. Not kept when libcurl cannot tell, so
// that a failure is not remembered.
std::optional<RootFiles> libcurl_root_files() {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return std::nullopt;
  RootFiles files;
  const char* path = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &path) == CURLE_OK && path != nullptr) {
    files.directory = path;
  }
  path = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
    files.bundle = path;
  }
  curl_easy_cleanup(easy);
  return files;
}

// A new store trusting what libcurl's defaults trust: the directory's roots,
// each read by name when a chain first needs it (the one or two a run uses,
// instead of the whole bundle, which took most of the program's start-up and
// a large part of its memory), then the bundle's, for issuers the directory
// does not serve. Null when it cannot be made whole; the next connection
// tries again. With the roots' mutex held.
X509_STORE* new_platform_store(Roots& state) {
  if (!state.files) state.files = libcurl_root_files();
  if (!state.files) return nullptr;
  if (!state.files->bundle.empty() && state.bundle == nullptr) {
    state.bundle = std::make_shared<Bundle>(state.files->bundle);
  }
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  bool whole = true;
  if (!state.files->directory.empty()) {
    X509_LOOKUP* directory = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    whole = directory != nullptr &&
            X509_LOOKUP_add_dir(directory, state.files->directory.c_str(), X509_FILETYPE_PEM) == 1;
  }
  if (whole && state.bundle != nullptr) {
    X509_LOOKUP_METHOD* method = bundle_method();
    X509_LOOKUP* lookup = method == nullptr ? nullptr : X509_STORE_add_lookup(store, method);
    auto* data = lookup == nullptr ? nullptr : new (std::nothrow) BundleRef(state.bundle);
    whole = data != nullptr && X509_LOOKUP_set_method_data(lookup, data) == 1;
    if (!whole) delete data;
    const int index = whole ? bundle_index() : -1;
    whole = index >= 0 && X509_STORE_set_ex_data(store, index, data) == 1;
  }
  X509_STORE_set_get_issuer(store, &look_up_issuer);
  ERR_clear_error();
  if (!whole) {
    X509_STORE_free(store);
    return nullptr;
  }
  return store;
}

// One store for every connection without an extra CA, so that each root is
// read at most once.
X509_STORE* platform_store() {
  Roots& state = roots();
  std::lock_guard lock(state.mutex);
  if (state.shared == nullptr) state.shared = new_platform_store(state);
  return state.shared;
}

// The platform's roots and the extra certificates, in a store of their own so
// that no other client comes to trust them.
X509_STORE* extra_store(ExtraCa::Certs& certs) {
  if (certs.store == nullptr) {
    Roots& state = roots();
    std::lock_guard lock(state.mutex);
    certs.store = new_platform_store(state);
    if (certs.store == nullptr) return nullptr;
    // A certificate already among the roots is refused as a duplicate; fine.
    for (X509* cert : certs.list) X509_STORE_add_cert(certs.store, cert);
    ERR_clear_error();
  }
  return certs.store;
}

CURLcode use_store(CURL* /*easy*/, void* ssl_ctx, void* user) {
  try {
    X509_STORE* store =
        user == nullptr ? platform_store() : extra_store(*static_cast<ExtraCa::Certs*>(user));
    if (store == nullptr) return CURLE_OUT_OF_MEMORY;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
    return CURLE_OK;
  } catch (...) {
    return CURLE_OUT_OF_MEMORY;  // nothing may pass through libcurl
  }
}

}  // namespace

void use_root_files(std::optional<RootFiles> files) {
  Roots& state = roots();
  std::lock_guard lock(state.mutex);
  state.files = std::move(files);
  state.bundle = nullptr;
  // Connections hold their own reference to the store they were given.
  if (state.shared != nullptr) X509_STORE_free(state.shared);
  state.shared = nullptr;
}

bool root_bundle_read() {
  Roots& state = roots();
  std::lock_guard lock(state.mutex);
  return state.bundle != nullptr && state.bundle->was_read();
}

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
