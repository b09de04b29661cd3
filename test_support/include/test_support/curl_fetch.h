#pragma once

#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

namespace test_support {

struct FetchRequest {
  std::string url{};
  std::string method{};                // empty: GET, or POST when there is a body or parts
  std::vector<std::string> headers{};  // "Name: value"
  std::string body{};
  struct MimePart {
    std::string name{};
    std::string value{};
    std::string type{};  // empty: the part gets no Content-Type
  };
  std::vector<MimePart> parts{};  // sent as multipart/form-data when not empty
  bool follow_redirects = false;
  std::string resolve{};  // CURLOPT_RESOLVE entry "host:port:address"
};

struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  long verify_result = 0;                   // the X509_V_* result of the certificate check
  std::vector<std::string> header_lines{};  // without line ends, status lines included
  std::string body{};
  long connects = 0;  // new connections this transfer made
};

// One easy handle, so that its transfers share connections as a real client
// would; the CA given is the only one it trusts.
class Fetcher {
 public:
  explicit Fetcher(std::string ca_pem);
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  Fetched fetch(const FetchRequest& request);

 private:
  std::string ca_pem_;
  CURL* easy_;
};

}  // namespace test_support
