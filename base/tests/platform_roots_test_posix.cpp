#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "base/http_client.h"
#include "http_root_files_posix.h"
#include "standin/server.h"

namespace base {
namespace {

namespace fs = std::filesystem;

constexpr long kDay = 24L * 60 * 60;

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Cert = std::unique_ptr<X509, X509Free>;
using Key = std::unique_ptr<EVP_PKEY, PkeyFree>;

Cert read_cert(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  Cert cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return cert;
}

std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string text;
  if (PEM_write_bio_X509(bio, cert) == 1) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    text.assign(data, static_cast<std::size_t>(length));
  }
  BIO_free(bio);
  return text;
}

// The name a certificate directory keeps a CA under: the hash of its subject,
// and which of the certificates of that name it is.
std::string hashed_name(const std::string& pem, std::size_t index) {
  const Cert cert = read_cert(pem);
  char name[32];
  std::snprintf(name, sizeof name, "%08lx.%zu", X509_subject_name_hash(cert.get()), index);
  return name;
}

// What a place may hold of the name of the server's CA.
enum class Ca {
  kServer,       // the CA that issued the server's certificate
  kOtherRoot,    // another root of that name, with a key of its own
  kExpiredCopy,  // the same CA, name and key, in dates that have passed
};

// A root of the name of `ca_pem` with a key of its own. It has no key
// identifier, so that only the signature tells it from the real issuer.
std::string other_root_of_the_name(const std::string& ca_pem) {
  const Cert ca = read_cert(ca_pem);
  const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  const Cert root(X509_new());
  if (!ca || !key || !root) return {};
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, root.get(), root.get(), nullptr, nullptr, 0);
  X509_EXTENSION* constraints =
      X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
  const bool made = X509_set_version(root.get(), 2) == 1 &&
                    ASN1_INTEGER_set(X509_get_serialNumber(root.get()), 1) == 1 &&
                    X509_set_subject_name(root.get(), X509_get_subject_name(ca.get())) == 1 &&
                    X509_set_issuer_name(root.get(), X509_get_subject_name(ca.get())) == 1 &&
                    X509_gmtime_adj(X509_getm_notBefore(root.get()), -kDay) != nullptr &&
                    X509_gmtime_adj(X509_getm_notAfter(root.get()), 365 * kDay) != nullptr &&
                    X509_set_pubkey(root.get(), key.get()) == 1 && constraints != nullptr &&
                    X509_add_ext(root.get(), constraints, -1) == 1 &&
                    X509_sign(root.get(), key.get(), EVP_sha256()) != 0;
  X509_EXTENSION_free(constraints);
  return made ? to_pem(root.get()) : std::string();
}

// The CA of `ca_pem` as it was before its renewal: its name, key and
// extensions, in dates that ended a month ago.
std::string expired_copy(const std::string& ca_pem, const std::string& key_pem) {
  const Cert copy = read_cert(ca_pem);
  BIO* bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
  const Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  if (!copy || !key) return {};
  const bool made = ASN1_INTEGER_set(X509_get_serialNumber(copy.get()), 1) == 1 &&
                    X509_gmtime_adj(X509_getm_notBefore(copy.get()), -400 * kDay) != nullptr &&
                    X509_gmtime_adj(X509_getm_notAfter(copy.get()), -30 * kDay) != nullptr &&
                    X509_sign(copy.get(), key.get(), EVP_sha256()) != 0;
  return made ? to_pem(copy.get()) : std::string();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class RootFilesTest : public ::testing::Test {
 protected:
  RootFilesTest()
      : work_(fs::temp_directory_path() / ("vendra-roots-" + std::to_string(::getpid()))) {
    fs::create_directories(work_);
  }
  ~RootFilesTest() override {
    use_root_files(std::nullopt);
    fs::remove_all(work_);
  }
  fs::path work_;
};

TEST_F(RootFilesTest, TheDirectoryAndTheBundleAreTrustedTogether) {
  standin::Server server;
  server.add_route({.path = "/", .body = "ok"});
  const standin::Server unrelated;
  const std::string other_root = other_root_of_the_name(server.ca_pem());
  const std::string expired = expired_copy(server.ca_pem(), server.ca_key_pem());
  ASSERT_FALSE(other_root.empty());
  ASSERT_FALSE(expired.empty());
  auto pem_of = [&](Ca ca) -> const std::string& {
    if (ca == Ca::kOtherRoot) return other_root;
    if (ca == Ca::kExpiredCopy) return expired;
    return server.ca_pem();
  };
  struct Case {
    bool directory_exists;
    std::vector<Ca> directory;  // besides the unrelated CA, under <hash>.0, <hash>.1, ...
    std::vector<Ca> bundle;     // after the unrelated CA
    std::string error;          // empty: trusted
    bool reads_bundle;          // else the directory serves the chain alone
  };
  const std::string no_issuer = "SSL certificate problem: unable to get local issuer certificate";
  // Trusted exactly when one of the two holds a root that issued the server's
  // certificate and is within its dates, as with libcurl's defaults: a CA
  // appended to the bundle without the directory rehashed counts too, and so
  // does one that the directory holds another certificate of the name for.
  const std::vector<Case> cases = {
      {true, {Ca::kServer}, {Ca::kServer}, "", false},
      {true, {Ca::kServer}, {}, "", false},
      {true, {}, {Ca::kServer}, "", true},
      {true, {}, {}, no_issuer, true},
      {false, {}, {Ca::kServer}, "", true},
      {false, {}, {}, no_issuer, true},
      {true, {Ca::kOtherRoot}, {Ca::kServer}, "", true},
      {true, {Ca::kExpiredCopy}, {Ca::kServer}, "", true},
      {true, {Ca::kOtherRoot, Ca::kExpiredCopy}, {Ca::kServer}, "", true},
      // The directory's own root among others of its name, either way round.
      {true, {Ca::kOtherRoot, Ca::kServer}, {}, "", false},
      {true, {Ca::kServer, Ca::kOtherRoot}, {}, "", false},
      {true, {Ca::kExpiredCopy, Ca::kServer}, {}, "", false},
      // The valid root in the directory, others of its name in the bundle.
      {true, {Ca::kServer}, {Ca::kOtherRoot, Ca::kExpiredCopy}, "", false},
      // Without a valid root: a root of the name that did not sign is no
      // issuer; an expired one is the failure.
      {true, {Ca::kOtherRoot}, {}, no_issuer, true},
      {true,
       {Ca::kExpiredCopy},
       {Ca::kOtherRoot},
       "SSL certificate problem: certificate has expired",
       true},
  };
  int round = 0;
  for (const Case& c : cases) {
    const fs::path place = work_ / std::to_string(round++);
    const fs::path directory = place / "certs";
    fs::create_directories(directory);
    if (c.directory_exists) {
      write_file(directory / hashed_name(unrelated.ca_pem(), 0), unrelated.ca_pem());
    }
    for (std::size_t i = 0; i < c.directory.size(); ++i) {
      write_file(directory / hashed_name(server.ca_pem(), i), pem_of(c.directory[i]));
    }
    std::string bundle_text = unrelated.ca_pem();
    for (Ca ca : c.bundle) bundle_text += pem_of(ca);
    const fs::path bundle = place / "bundle.crt";
    write_file(bundle, bundle_text);
    use_root_files(RootFiles{
        .directory = c.directory_exists ? directory.string() : (place / "missing").string(),
        .bundle = bundle.string()});

    // A client of its own each time: a connection keeps the roots it began with.
    HttpClient client = HttpClient::create().value();
    const HttpResult result = client.get(server.origin() + "/").get();
    const std::string what = "case " + std::to_string(round - 1);
    if (c.error.empty()) {
      EXPECT_TRUE(result.has_value()) << what << ": " << result.error().message;
    } else {
      ASSERT_FALSE(result.has_value()) << what;
      EXPECT_EQ(result.error().message, c.error) << what;
    }
    EXPECT_EQ(root_bundle_read(), c.reads_bundle) << what;
  }
}

}  // namespace
}  // namespace base
