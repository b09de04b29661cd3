#pragma once

#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "base/http_client.h"
#include "http_extra_ca.h"

namespace base {

// What one request asks for: a GET of `url` unless `post` is set.
struct RequestPlan {
  std::string url;
  bool post = false;
  std::vector<FormPart> parts;
};

// What every transfer of one client shares; both may be null.
struct TransferContext {
  CURLSH* cookie_share = nullptr;
  const ExtraCa* extra_ca = nullptr;
};

// One easy handle set up for one request, with the body it receives.
class Transfer {
 public:
  static Result<std::unique_ptr<Transfer>, HttpError> make(const RequestPlan& plan,
                                                           const TransferContext& context);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  CURL* easy() const { return easy_; }
  // The answer, or the failure, once libcurl has reported `code` for it.
  HttpResult result(CURLcode code);

 private:
  Transfer() = default;
  static size_t on_body(char* data, size_t size, size_t count, void* user);
  HttpError error_for(CURLcode code) const;

  CURL* easy_ = nullptr;
  curl_mime* mime_ = nullptr;
  std::string body_;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace base
