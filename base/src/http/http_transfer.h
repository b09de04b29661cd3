#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "answer_body.h"
#include "base/http_client.h"
#include "cookie_store.h"
#include "http_extra_ca.h"

namespace base {

// What one request asks for: a GET of `url` unless `post` is set.
struct RequestPlan {
  std::string url;
  bool post = false;
  std::vector<FormPart> parts{};
  // Answered as soon as the final answer's headers are in; its body is not
  // waited for.
  bool headers_only = false;
  // Takes the final answer's body in place of the result when set.
  std::shared_ptr<BodySink> sink{};
};

// What every transfer of one client shares; cookies and extra_ca may be null.
struct TransferContext {
  CURLSH* share = nullptr;
  CookieStore* cookies = nullptr;
  const ExtraCa* extra_ca = nullptr;
};

// One easy handle set up for one request, with what it receives of the
// answer being read: after a redirect nothing of the earlier answer stays.
// libcurl follows no redirect itself: the engine sends each hop on the same
// handle, so that its connection is kept.
class Transfer {
 public:
  static Result<std::unique_ptr<Transfer>, HttpError> make(const RequestPlan& plan,
                                                           const TransferContext& context);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  CURL* easy() const { return easy_; }
  bool headers_only() const { return headers_only_; }
  // Whether the headers of the answer that ends the redirects are all in:
  // those of an answer that is no redirect (a 3xx with a Location).
  bool final_headers_in() const { return final_headers_in_; }
  // The status and Content-Type of that answer, with no body.
  HttpResponse headers() const;
  // The answer, or the failure, once libcurl has reported `code` for it.
  HttpResult result(CURLcode code);

  // Whether the answer for which libcurl reported `code` is a redirect to
  // follow. The handle then leaves the multi handle, next_hop sets it up for
  // the redirect's target, or fails, and it is added again.
  bool redirected(CURLcode code) const;
  Result<Ok, HttpError> next_hop(CURLcode code);

 private:
  Transfer() = default;
  static size_t on_header(char* data, size_t size, size_t count, void* user);
  static size_t on_body(char* data, size_t size, size_t count, void* user);
  void on_header_line(std::string_view line);
  // Each hop's own cookies, and what each answer sets, against its own URL.
  Result<Ok, HttpError> send_cookies();
  void store_cookies();
  void append_body(std::string_view bytes);
  HttpError error_for(CURLcode code) const;

  CURL* easy_ = nullptr;
  curl_mime* mime_ = nullptr;
  bool headers_only_ = false;
  bool post_ = false;
  std::string url_;  // of the hop being sent
  CookieStore* cookies_ = nullptr;
  std::vector<std::string> set_cookies_;  // of the answer being read
  int redirects_ = 0;
  long redirect_status_ = 0;  // of the last redirect followed
  // Of the answer being read.
  long status_ = 0;
  std::string content_type_;
  std::string location_;   // the first Location that is not empty
  bool redirect_ = false;  // a 3xx with a Location: its body goes nowhere
  bool in_headers_ = false;
  bool headers_ended_ = false;  // of an answer other than 1xx
  bool final_headers_in_ = false;
  std::shared_ptr<BodySink> sink_;
  bool sink_begun_ = false;
  // The body's bytes could not be kept: the write error is this.
  bool out_of_memory_ = false;
  AnswerBody body_;
  std::size_t drained_ = 0;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace base
