// How a transfer goes on after a redirect: as libcurl would when following
// one itself, so that the engine can see and set up each hop.

#include <memory>
#include <string>
#include <utility>

#include "http_transfer.h"

namespace base {
namespace {

constexpr int kMaxRedirects = 10;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// The target resolved against the URL of the answer, encoded as libcurl
// encodes a Location it follows; libcurl's own message when it cannot be.
Result<std::string, HttpError> resolve(const char* base, const std::string& target) {
  const UrlHandle url(curl_url());
  if (url == nullptr) return fail(HttpError{"out of memory"});
  CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, base, 0);
  if (code == CURLUE_OK) {
    code =
        curl_url_set(url.get(), CURLUPART_URL, target.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE);
  }
  char* text = nullptr;
  if (code == CURLUE_OK) code = curl_url_get(url.get(), CURLUPART_URL, &text, 0);
  const CurlText owned(text);
  if (code != CURLUE_OK) {
    return fail(HttpError{std::string("The redirect target URL could not be parsed: ") +
                          curl_url_strerror(code)});
  }
  return std::string(text);
}

// A POST goes on as a GET, without its body, after these; after the others
// it is sent again whole.
bool becomes_get(long status) { return status == 301 || status == 302 || status == 303; }

}  // namespace

bool Transfer::redirected(CURLcode code) const {
  // A redirect's body cut short does not keep it from being followed, as
  // nobody reads that body.
  return redirect_ && headers_ended_ && (code == CURLE_OK || code == CURLE_PARTIAL_FILE);
}

Result<Ok, HttpError> Transfer::next_hop(CURLcode code) {
  if (redirects_ >= kMaxRedirects) {
    return fail(
        HttpError{"Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed", status_});
  }
  // libcurl's resolution of the Location, which it gives only for a
  // transfer that ended well; for a redirect whose body was cut short the
  // Location is resolved the same way here.
  const char* resolved = nullptr;
  if (code == CURLE_OK) curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &resolved);
  const std::string target = resolved != nullptr ? std::string(resolved) : location_;
  auto next = resolve(url_.c_str(), target);
  if (!next) {
    HttpError error = std::move(next).error();
    error.status = status_;
    return fail(std::move(error));
  }

  CURLcode set = curl_easy_setopt(easy_, CURLOPT_URL, next->c_str());
  if (set == CURLE_OK && post_ && becomes_get(status_)) {
    set = curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    post_ = false;
  }
  if (set != CURLE_OK) {
    return fail(
        HttpError{std::string("cannot set up the request: ") + curl_easy_strerror(set), status_});
  }
  url_ = std::move(next).value();
  if (auto sent = send_cookies(); !sent) {
    HttpError error = sent.error();
    error.status = status_;
    return fail(std::move(error));
  }
  ++redirects_;
  redirect_status_ = status_;
  // Nothing of this answer belongs to the next.
  status_ = 0;
  content_type_.clear();
  location_.clear();
  redirect_ = false;
  in_headers_ = false;
  headers_ended_ = false;
  final_headers_in_ = false;
  body_.clear();
  return Ok{};
}

}  // namespace base
