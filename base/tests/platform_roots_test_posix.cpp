#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "base/http_client.h"
#include "http_root_files_posix.h"
#include "standin/server.h"

namespace base {
namespace {

namespace fs = std::filesystem;

// The name a certificate directory keeps a CA under: the hash of its subject.
std::string hashed_name(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  char name[16];
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  return name;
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
  enum class Directory { kServerCa, kUnrelatedCaOnly, kNone };
  struct Case {
    Directory directory;
    bool bundle_has_server_ca;
    bool trusted;
  };
  // Trusted exactly when one of the two holds the CA, as with libcurl's
  // defaults: a CA appended to the bundle without the directory rehashed
  // counts too.
  const std::vector<Case> cases = {
      {Directory::kServerCa, true, true},
      {Directory::kServerCa, false, true},
      {Directory::kUnrelatedCaOnly, true, true},
      {Directory::kUnrelatedCaOnly, false, false},
      {Directory::kNone, true, true},
      {Directory::kNone, false, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    const fs::path place = work_ / std::to_string(round++);
    const fs::path directory = place / "certs";
    fs::create_directories(directory);
    if (c.directory == Directory::kServerCa) {
      write_file(directory / hashed_name(server.ca_pem()), server.ca_pem());
    }
    if (c.directory != Directory::kNone) {
      write_file(directory / hashed_name(unrelated.ca_pem()), unrelated.ca_pem());
    }
    const fs::path bundle = place / "bundle.crt";
    write_file(bundle, unrelated.ca_pem() + (c.bundle_has_server_ca ? server.ca_pem() : ""));
    use_root_files(RootFiles{.directory = c.directory == Directory::kNone
                                              ? (place / "missing").string()
                                              : directory.string(),
                             .bundle = bundle.string()});

    // A client of its own each time: a connection keeps the roots it began with.
    HttpClient client = HttpClient::create().value();
    const HttpResult result = client.get(server.origin() + "/").get();
    const std::string what = "directory " + std::to_string(static_cast<int>(c.directory)) +
                             ", bundle with the CA: " + std::to_string(c.bundle_has_server_ca);
    EXPECT_EQ(result.has_value(), c.trusted) << what;
    if (!c.trusted) {
      EXPECT_EQ(result.error().message,
                "SSL certificate problem: unable to get local issuer certificate")
          << what;
    }
  }
}

}  // namespace
}  // namespace base
