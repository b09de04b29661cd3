/*
 * Uses libcurl's URL parser to get the scheme, host and path that cookie matching needs. The
 * parsed handle and the texts taken from it have owners that free them on every return.
 */
#include <memory>

#include <curl/curl.h>

#include "cookie_store.h"

namespace base {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  const CURLUcode code = curl_url_get(url, which, &text, 0);
  // Takes ownership before the string is built, so that a failed allocation there does not leak
  // the text.
  const std::unique_ptr<char, TextDeleter> owned(text);
  if (code != CURLUE_OK) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<CookieUrl> cookie_url(const std::string& url) {
  const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  // Without flags libcurl guesses no scheme, so "example.com/a" is refused.
  if (parsed == nullptr || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = part(parsed.get(), CURLUPART_SCHEME);
  auto host = part(parsed.get(), CURLUPART_HOST);
  auto path = part(parsed.get(), CURLUPART_PATH);
  if (!scheme || !host || !path) return std::nullopt;
  // Domains are compared byte by byte, so "Example.COM" must become "example.com" first.
  for (char& c : *host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (path->empty()) path->push_back('/');
  return CookieUrl{
      .secure = *scheme == "https", .host = std::move(*host), .path = std::move(*path)};
}

}  // namespace base
