#include "openssl_setup.h"

#include <array>
#include <cstddef>

#include <openssl/core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

namespace base {
namespace {

// The digests of the signatures that certificates carry.
constexpr std::array kCheckedDigests = {"SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};

// Whether each algorithm of the names can be fetched: an allocation that
// failed while the algorithm store was filled leaves the algorithm out for
// good, and nothing says so until a handshake cannot use it.
template <class Algorithm, std::size_t kCount>
bool all_fetched(Algorithm* (*fetch)(OSSL_LIB_CTX*, const char*, const char*),
                 void (*free)(Algorithm*), const std::array<const char*, kCount>& names) {
  for (const char* name : names) {
    Algorithm* algorithm = fetch(nullptr, name, nullptr);
    if (algorithm == nullptr) return false;
    free(algorithm);
  }
  return true;
}

// What a TLS connection of libcurl's uses: key exchange, key types,
// signatures, record ciphers and the key derivations.
bool tls_algorithms_fetched() {
  return all_fetched(EVP_KEYEXCH_fetch, EVP_KEYEXCH_free,
                     std::array{"ECDH", "X25519", "X448", "DH"}) &&
         all_fetched(
             EVP_KEYMGMT_fetch, EVP_KEYMGMT_free,
             std::array{"EC", "X25519", "X448", "RSA", "RSA-PSS", "DH", "ED25519", "ED448"}) &&
         all_fetched(EVP_SIGNATURE_fetch, EVP_SIGNATURE_free,
                     std::array{"RSA", "ECDSA", "ED25519", "ED448"}) &&
         all_fetched(EVP_CIPHER_fetch, EVP_CIPHER_free,
                     std::array{"AES-128-GCM", "AES-256-GCM", "ChaCha20-Poly1305"}) &&
         all_fetched(EVP_MAC_fetch, EVP_MAC_free, std::array{"HMAC"}) &&
         all_fetched(EVP_KDF_fetch, EVP_KDF_free, std::array{"TLS13-KDF", "TLS1-PRF", "HKDF"});
}

}  // namespace

bool prepare_openssl() {
  // First, as a default context that could not be made is used anyway by
  // everything that asks for it later, without its lock.
  if (OSSL_LIB_CTX_get0_global_default() == nullptr) return false;
  // The options libcurl's own start asks for, so that it adds nothing.
  if (OPENSSL_init_ssl(OPENSSL_INIT_ENGINE_ALL_BUILTIN | OPENSSL_INIT_LOAD_CONFIG, nullptr) != 1) {
    return false;
  }
  // Seeds the primary generator, which every thread's generators draw on.
  if (RAND_status() != 1) return false;
  // The start says it worked even when a digest could not be named in the
  // table that certificate checks look their digests up in; a chain signed
  // with one that is missing would be refused as too weak.
  for (const char* name : kCheckedDigests) {
    if (EVP_get_digestbyname(name) == nullptr) return false;
  }
  // Loads the default provider and fills the algorithm store.
  EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (digest == nullptr) return false;
  EVP_MD_free(digest);
  // The method libcurl's contexts use; makes the library's TLS tables.
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) return false;
  SSL_CTX_free(context);
  return tls_algorithms_fetched();
}

}  // namespace base
