#include "http_transfer.h"

#include <new>
#include <string_view>
#include <utility>

#include "http_platform_roots.h"

namespace base {

namespace {

// Every URL must name its scheme: libcurl would otherwise guess one for
// text such as "example.com/x".
Result<Ok, HttpError> check_absolute_url(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return fail(HttpError{"out of memory"});
  CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(parsed);
  if (code != CURLUE_OK) {
    return fail(HttpError{std::string("URL rejected: ") + curl_url_strerror(code)});
  }
  return Ok{};
}

}  // namespace

Result<std::unique_ptr<Transfer>, HttpError> Transfer::make(const RequestPlan& plan,
                                                            const TransferContext& context) {
  if (auto checked = check_absolute_url(plan.url); !checked) return fail(checked.error());

  std::unique_ptr<Transfer> transfer(new Transfer);
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return fail(HttpError{"cannot create a libcurl transfer"});
  transfer->easy_ = easy;

  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->error_);
  set(CURLOPT_URL, plan.url.c_str());
  // Neither the first URL nor a redirect may reach files or other protocols.
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSL_OPTIONS, platform_roots_ssl_options());
  // Signals cannot reach a worker thread's name lookups safely.
  set(CURLOPT_NOSIGNAL, 1L);
  // The program takes no settings from its environment, proxy variables
  // included; an empty proxy also keeps loopback traffic direct.
  set(CURLOPT_PROXY, "");
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, transfer.get());
  if (context.cookie_share != nullptr) {
    // The empty file name turns the cookie engine on without reading a file;
    // without it a handle would not send the shared cookies.
    set(CURLOPT_COOKIEFILE, "");
    set(CURLOPT_SHARE, context.cookie_share);
  }
  if (code != CURLE_OK) {
    return fail(HttpError{std::string("cannot set up the request: ") + curl_easy_strerror(code)});
  }
  if (context.extra_ca != nullptr) context.extra_ca->install(easy);

  if (plan.post) {
    transfer->mime_ = curl_mime_init(easy);
    if (transfer->mime_ == nullptr) return fail(HttpError{"cannot build the form body"});
    for (const FormPart& part : plan.parts) {
      // Data parts carry no content type of their own.
      curl_mimepart* mime_part = curl_mime_addpart(transfer->mime_);
      if (mime_part == nullptr || curl_mime_name(mime_part, part.name.c_str()) != CURLE_OK ||
          curl_mime_data(mime_part, part.value.data(), part.value.size()) != CURLE_OK) {
        return fail(HttpError{"cannot build the form body"});
      }
    }
    if (curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime_) != CURLE_OK) {
      return fail(HttpError{"cannot build the form body"});
    }
  }
  return transfer;
}

Transfer::~Transfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (mime_ != nullptr) curl_mime_free(mime_);
}

size_t Transfer::on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    transfer->body_.append(data, size * count);
  } catch (const std::bad_alloc&) {
    return 0;  // libcurl ends the transfer with a write error
  }
  return size * count;
}

HttpError Transfer::error_for(CURLcode code) const {
  std::string_view detail(error_);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
    detail.remove_suffix(1);
  }
  HttpError error{detail.empty() ? std::string(curl_easy_strerror(code)) : std::string(detail)};
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &error.status);
  return error;
}

HttpResult Transfer::result(CURLcode code) {
  if (code != CURLE_OK) return fail(error_for(code));
  HttpResponse response;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
  const char* content_type = nullptr;
  if (curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK &&
      content_type != nullptr) {
    response.content_type = content_type;
  }
  response.body = std::move(body_);
  return response;
}

}  // namespace base
