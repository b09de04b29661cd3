/*
 * Writes text to a fresh file under /tmp and remembers its path, so that it can be deleted at
 * exit. The trust file is such a file, made of libcurl's default CA bundle and the caller's PEM. A
 * bundle that is not known or cannot be read counts as empty, and the caller's part is then
 * written alone.
 */
#include "trust_file.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace bench {
namespace {

// Removes the files made here when the process ends.
struct TemporaryFiles {
  std::vector<std::string> paths;
  ~TemporaryFiles() {
    for (const auto& path : paths) unlink(path.c_str());
  }
};

TemporaryFiles& temporary_files() {
  static TemporaryFiles files;
  return files;
}

std::string platform_bundle() {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return {};
  const char* path = nullptr;
  std::string text;
  if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
  }
  curl_easy_cleanup(easy);
  return text;
}

}  // namespace

std::string write_temporary_file(const std::string& contents) {
  std::string path = "/tmp/vendra-bench-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  // Recorded before the write, so that a file left half written is removed too.
  temporary_files().paths.push_back(path);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  file.close();
  if (!file) return {};
  return path;
}

std::string write_trust_file(const std::string& ca_pem) {
  // The line break keeps the two PEM texts apart when the bundle does not end with one.
  return write_temporary_file(platform_bundle() + '\n' + ca_pem);
}

}  // namespace bench
