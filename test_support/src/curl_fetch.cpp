/*
 * Runs HTTP transfers through one libcurl easy handle and collects each response into a Fetched.
 * Every fetch resets the handle's options, sets them again from the request, performs the transfer
 * and then reads the results out. Open connections outlive the reset, so a later fetch to the same
 * host can reuse one and report zero new connects.
 */
#include "test_support/curl_fetch.h"

#include <memory>

namespace test_support {
namespace {

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
  // A body may arrive in several calls, so each one appends; returning anything but the byte count
  // would abort the transfer.
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::size_t append_header(char* data, std::size_t size, std::size_t count, void* out) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // The blank line that ends a header block is empty once trimmed, and is left out.
  if (!line.empty()) static_cast<std::vector<std::string>*>(out)->push_back(line);
  return size * count;
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeFree {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

}  // namespace

Fetcher::Fetcher(std::string ca_pem) : ca_pem_(std::move(ca_pem)), easy_(curl_easy_init()) {}

Fetcher::~Fetcher() { curl_easy_cleanup(easy_); }

Fetched Fetcher::fetch(const FetchRequest& request) {
  Fetched fetched;
  // Also drops the pointers to the previous call's locals, which ended with that call.
  curl_easy_reset(easy_);
  curl_blob ca{ca_pem_.data(), ca_pem_.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &ca);
  curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &fetched.body);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, append_header);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &fetched.header_lines);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);

  std::unique_ptr<curl_slist, SlistFree> headers;
  for (const std::string& header : request.headers) {
    headers.reset(curl_slist_append(headers.release(), header.c_str()));
  }
  // libcurl keeps the pointer, not a copy, so the list must live until the transfer is over.
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_slist, SlistFree> resolve;
  if (!request.resolve.empty()) {
    resolve.reset(curl_slist_append(nullptr, request.resolve.c_str()));
    curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve.get());
  }

  std::unique_ptr<curl_mime, MimeFree> mime;
  if (!request.parts.empty()) {
    mime.reset(curl_mime_init(easy_));
    for (const auto& part : request.parts) {
      curl_mimepart* added = curl_mime_addpart(mime.get());
      curl_mime_name(added, part.name.c_str());
      curl_mime_data(added, part.value.data(), part.value.size());
      if (!part.type.empty()) curl_mime_type(added, part.type.c_str());
    }
    curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime.get());
  } else if (!request.body.empty()) {
    // The explicit size lets a body contain zero bytes; the data is not copied, so request.body
    // must outlive the transfer.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request.body.data());
  }
  if (!request.method.empty()) {
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  fetched.code = curl_easy_perform(easy_);
  // Read after a failed transfer too: status is 0 when no response came.
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &fetched.status);
  curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &fetched.verify_result);
  curl_easy_getinfo(easy_, CURLINFO_NUM_CONNECTS, &fetched.connects);
  return fetched;
}

}  // namespace test_support
