/*
 * Makes a throwaway CA and a server certificate signed by it, all in memory with OpenSSL.
 * make_credentials runs the steps in order: CA key, CA certificate, server key, server
 * certificate, then the PEM texts. Both certificates start in start_certificate, get their
 * extensions, and are signed last, because the signature covers everything set before it. A step
 * that fails ends the run, and failure turns OpenSSL's error queue into the text returned.
 */
#include "credentials.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace standin {
namespace {

// In seconds, the unit X509_gmtime_adj takes its offsets in.
constexpr long kDay = 24L * 60 * 60;

// These deleters let unique_ptr release OpenSSL objects on every early return.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
struct GeneralNamesFree {
  void operator()(GENERAL_NAMES* names) const { GENERAL_NAMES_free(names); }
};

// The step that failed, with OpenSSL's reason when it gave one.
std::string failure(const std::string& step) {
  std::string text = step;
  // Takes the earliest error in the thread's queue, the one nearest the cause. The rest are
  // cleared below so that they cannot be reported for a later step.
  unsigned long code = ERR_get_error();
  if (code != 0) {
    std::array<char, 256> reason{};
    ERR_error_string_n(code, reason.data(), reason.size());
    text += ": ";
    text += reason.data();
  }
  ERR_clear_error();
  return text;
}

PkeyPtr make_key() { return PkeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// A random positive 63-bit serial, so certificates of two servers never collide.
bool set_random_serial(X509* cert, std::string& serial_hex) {
  std::unique_ptr<BIGNUM, BnFree> bn(BN_new());
  // BN_RAND_TOP_ANY leaves the highest bit random too, so the number may have fewer than 63 bits.
  if (!bn || BN_rand(bn.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) == nullptr) {
    return false;
  }
  // The text is allocated by OpenSSL, so it is copied and then given back with OPENSSL_free.
  char* hex = BN_bn2hex(bn.get());
  if (hex == nullptr) return false;
  serial_hex = hex;
  OPENSSL_free(hex);
  return true;
}

bool set_common_name(X509_NAME* name, const std::string& common_name) {
  // The first -1 has OpenSSL measure the text up to its terminating null; the second, with the 0,
  // appends the entry as a new component of the name.
  return X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                                    -1, 0) == 1;
}

bool add_extension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  std::unique_ptr<X509_EXTENSION, ExtensionFree> ext(X509V3_EXT_conf_nid(nullptr, ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool add_general_name(GENERAL_NAMES* names, int type, const unsigned char* data, int length) {
  GENERAL_NAME* name = GENERAL_NAME_new();
  if (name == nullptr) return false;
  // An address is stored as raw octets, a DNS name as IA5 text.
  ASN1_STRING* value = type == GEN_IPADD ? ASN1_OCTET_STRING_new() : ASN1_IA5STRING_new();
  if (value == nullptr || ASN1_STRING_set(value, data, length) != 1) {
    ASN1_STRING_free(value);
    GENERAL_NAME_free(name);
    return false;
  }
  // From here name owns value, so freeing name frees both. Once the push succeeds, the list owns
  // name, and nothing is freed here.
  GENERAL_NAME_set0_value(name, type, value);
  if (sk_GENERAL_NAME_push(names, name) == 0) {
    GENERAL_NAME_free(name);
    return false;
  }
  return true;
}

// Built from parts rather than from a config string, so no host text can add
// names of its own.
bool add_subject_alt_name(X509* cert, const std::string& host) {
  std::unique_ptr<GENERAL_NAMES, GeneralNamesFree> names(GENERAL_NAMES_new());
  if (!names) return false;
  if (!add_general_name(names.get(), GEN_DNS, reinterpret_cast<const unsigned char*>(host.data()),
                        static_cast<int>(host.size()))) {
    return false;
  }
  if (host == "localhost") {
    const std::array<unsigned char, 4> loopback = {127, 0, 0, 1};
    if (!add_general_name(names.get(), GEN_IPADD, loopback.data(), loopback.size())) return false;
  }
  return X509_add1_ext_i2d(cert, NID_subject_alt_name, names.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

// The common parts of both certificates: version, serial, subject, issuer,
// validity and public key.
X509Ptr start_certificate(const std::string& common_name, X509* issuer, EVP_PKEY* key,
                          long not_before, long not_after, std::string& serial_hex) {
  X509Ptr cert(X509_new());
  // Version 2 is how X.509 writes v3, which extensions need. The order matters: set_random_serial
  // fills serial_hex before the common name uses it, and the subject is set before it may be
  // copied as the issuer. Without an issuer the certificate thus names itself, as the CA's does.
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !set_random_serial(cert.get(), serial_hex) ||
      !set_common_name(X509_get_subject_name(cert.get()), common_name + " " + serial_hex) ||
      X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer ? issuer : cert.get())) != 1 ||
      X509_gmtime_adj(X509_getm_notBefore(cert.get()), not_before) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), not_after) == nullptr ||
      X509_set_pubkey(cert.get(), key) != 1) {
    return nullptr;
  }
  return cert;
}

std::string memory_text(BIO* bio) {
  BUF_MEM* memory = nullptr;
  BIO_get_mem_ptr(bio, &memory);
  if (memory == nullptr) return {};
  // The bytes belong to the BIO, so they are copied before the caller frees it.
  return std::string(memory->data, memory->length);
}

std::string to_pem(X509* cert) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
  return memory_text(bio.get());
}

std::string key_to_pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  // With no cipher and no passphrase the key is written unencrypted.
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return {};
  }
  return memory_text(bio.get());
}

}  // namespace

CredentialsResult make_credentials(const CredentialOptions& options) {
  std::string serial_hex;

  PkeyPtr ca_key = make_key();
  if (!ca_key) return {{}, failure("making the CA key")};
  X509Ptr ca =
      start_certificate("standin CA", nullptr, ca_key.get(), -kDay, 365 * kDay, serial_hex);
  if (!ca) return {{}, failure("making the CA certificate")};
  X509V3_CTX ca_ctx;
  // The CA is both issuer and subject here. The "hash" identifier is computed from the subject's
  // public key, which start_certificate has already set.
  X509V3_set_ctx(&ca_ctx, ca.get(), ca.get(), nullptr, nullptr, 0);
  if (!add_extension(ca.get(), &ca_ctx, NID_basic_constraints, "critical,CA:TRUE") ||
      !add_extension(ca.get(), &ca_ctx, NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !add_extension(ca.get(), &ca_ctx, NID_subject_key_identifier, "hash") ||
      X509_sign(ca.get(), ca_key.get(), EVP_sha256()) == 0) {
    return {{}, failure("signing the CA certificate")};
  }

  PkeyPtr key = make_key();
  if (!key) return {{}, failure("making the server key")};
  // An expired certificate runs from 30 days ago to one day ago; a normal one from a day ago to 30
  // days ahead. Starting in the past leaves room for clocks that differ a little.
  const long not_before = options.expired ? -30 * kDay : -kDay;
  const long not_after = options.expired ? -kDay : 30 * kDay;
  X509Ptr cert =
      start_certificate("standin server", ca.get(), key.get(), not_before, not_after, serial_hex);
  if (!cert) return {{}, failure("making the server certificate")};
  X509V3_CTX ctx;
  // With the CA as issuer, "keyid:always" copies the CA's subject key identifier, so the CA must
  // have received that extension before this point.
  X509V3_set_ctx(&ctx, ca.get(), cert.get(), nullptr, nullptr, 0);
  if (!add_extension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE") ||
      !add_extension(cert.get(), &ctx, NID_key_usage, "critical,digitalSignature") ||
      !add_extension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth") ||
      !add_extension(cert.get(), &ctx, NID_subject_key_identifier, "hash") ||
      !add_extension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always") ||
      !add_subject_alt_name(cert.get(), options.host) ||
      X509_sign(cert.get(), ca_key.get(), EVP_sha256()) == 0) {
    return {{}, failure("signing the server certificate")};
  }

  std::string ca_pem = to_pem(ca.get());
  if (ca_pem.empty()) return {{}, failure("writing the CA certificate")};
  std::string ca_key_pem = key_to_pem(ca_key.get());
  if (ca_key_pem.empty()) return {{}, failure("writing the CA key")};
  // An empty error text goes with success. The CA's key leaves only as PEM, while the server's
  // certificate and key are handed over as objects.
  return {{std::move(ca_pem), std::move(ca_key_pem), std::move(cert), std::move(key)}, {}};
}

}  // namespace standin
