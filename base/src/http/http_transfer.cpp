#include "http_transfer.h"

#include <charconv>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "http_platform_roots.h"

namespace base {

namespace {

// What a headers-only request still reads of a body so that its connection
// can serve the next request; a longer body ends the transfer instead.
constexpr std::size_t kDrainLimit = std::size_t{64} * 1024;

bool is_header(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c =
        line[i] >= 'A' && line[i] <= 'Z' ? static_cast<char>(line[i] - 'A' + 'a') : line[i];
    if (c != name[i]) return false;
  }
  return true;
}

// White space around a value is not part of it, as libcurl reads it.
std::string_view header_value(std::string_view line) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  line.remove_prefix(line.find(':') + 1);
  const auto first = line.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(kSpace);
  return line.substr(first, last - first + 1);
}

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
  transfer->headers_only_ = plan.headers_only;
  transfer->post_ = plan.post;
  transfer->url_ = plan.url;
  transfer->cookies_ = context.cookies;
  transfer->sink_ = plan.sink;

  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->error_);
  set(CURLOPT_URL, plan.url.c_str());
  // Neither the first URL nor a redirect may reach files or other protocols;
  // every hop is a URL of its own (see next_hop).
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (code == CURLE_OK) code = trust_roots(easy, context.extra_ca);
  // Signals cannot reach a worker thread's name lookups safely.
  set(CURLOPT_NOSIGNAL, 1L);
  // A cancelled request must not wait for its name lookup to finish.
  set(CURLOPT_QUICK_EXIT, 1L);
  // The program takes no settings from its environment, proxy variables
  // included; an empty proxy also keeps loopback traffic direct.
  set(CURLOPT_PROXY, "");
  // libcurl 7.88 reports the Content-Type of a redirect when the answer it
  // leads to has none; each answer's headers are read here instead.
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, transfer.get());
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, transfer.get());
  // libcurl's cookie engine stays off: the client's own store sets the
  // Cookie header of each hop.
  if (context.share != nullptr) set(CURLOPT_SHARE, context.share);
  if (code != CURLE_OK) {
    return fail(HttpError{std::string("cannot set up the request: ") + curl_easy_strerror(code)});
  }
  if (auto sent = transfer->send_cookies(); !sent) return fail(sent.error());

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

size_t Transfer::on_header(char* data, size_t size, size_t count, void* user) {
  try {
    static_cast<Transfer*>(user)->on_header_line(std::string_view(data, size * count));
  } catch (const std::bad_alloc&) {
    return 0;  // libcurl ends the transfer with a write error
  }
  return size * count;
}

void Transfer::on_header_line(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new answer: nothing of the one before it counts any more.
    status_ = 0;
    const auto code = line.find(' ');
    if (code != std::string_view::npos) {
      std::from_chars(line.data() + code + 1, line.data() + line.size(), status_);
    }
    content_type_.clear();
    location_.clear();
    set_cookies_.clear();
    redirect_ = false;
    body_.clear();
    in_headers_ = true;
    headers_ended_ = false;
    final_headers_in_ = false;
    return;
  }
  if (!in_headers_) return;  // trailers
  if (line.empty()) {
    in_headers_ = false;
    if (status_ >= 100 && status_ <= 199) return;
    headers_ended_ = true;
    store_cookies();
    // The one place where a redirect is told from a final answer: a 3xx
    // with a Location, which libcurl resolves at the answer's end.
    redirect_ = status_ >= 300 && status_ <= 399 && !location_.empty();
    final_headers_in_ = !redirect_;
    return;
  }
  if (is_header(line, "content-type")) {
    content_type_ = header_value(line);
  } else if (location_.empty() && is_header(line, "location")) {
    location_ = header_value(line);
  } else if (cookies_ != nullptr && is_header(line, "set-cookie")) {
    // The parser takes white space away as the cookie rules say.
    set_cookies_.emplace_back(line.substr(line.find(':') + 1));
  }
}

Result<Ok, HttpError> Transfer::send_cookies() {
  if (cookies_ == nullptr) return Ok{};
  std::string header;
  if (const auto url = cookie_url(url_)) header = cookies_->cookie_header(*url);
  // A header set afresh for every hop, or none.
  const CURLcode code =
      curl_easy_setopt(easy_, CURLOPT_COOKIE, header.empty() ? nullptr : header.c_str());
  if (code != CURLE_OK) {
    return fail(HttpError{std::string("cannot set up the request: ") + curl_easy_strerror(code)});
  }
  return Ok{};
}

void Transfer::store_cookies() {
  if (cookies_ == nullptr || set_cookies_.empty()) return;
  if (const auto url = cookie_url(url_)) {
    for (const std::string& set_cookie : set_cookies_) cookies_->receive(set_cookie, *url);
  }
  set_cookies_.clear();
}

HttpResponse Transfer::headers() const { return HttpResponse{status_, content_type_, {}}; }

size_t Transfer::on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // A redirect's body is read to the end, so that its connection can serve
  // the next hop, and nobody gets it.
  if (transfer->redirect_) return size * count;
  if (transfer->headers_only_) {
    // Read only to keep the connection; nobody waits for these bytes.
    transfer->drained_ += size * count;
    return transfer->drained_ > kDrainLimit ? 0 : size * count;
  }
  try {
    const std::string_view bytes(data, size * count);
    if (transfer->sink_ == nullptr) {
      transfer->append_body(bytes);
    } else {
      if (!transfer->sink_begun_) {
        transfer->sink_begun_ = true;
        transfer->sink_->begin(transfer->status_, transfer->content_type_);
      }
      transfer->sink_->piece(bytes);
    }
  } catch (const std::bad_alloc&) {
    transfer->out_of_memory_ = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  return size * count;
}

void Transfer::append_body(std::string_view bytes) {
  // The announced length, when there is one, sizes the body at once.
  curl_off_t announced = -1;
  if (body_.empty() &&
      curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
      announced > 0) {
    body_.expect(static_cast<std::uint64_t>(announced));
  }
  body_.append(bytes);
}

HttpError Transfer::error_for(CURLcode code) const {
  std::string_view detail(error_);
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
    detail.remove_suffix(1);
  }
  HttpError error{detail.empty() ? std::string(curl_easy_strerror(code)) : std::string(detail)};
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &error.status);
  // A hop that failed before its answer: the redirect that led to it is the
  // last answer received.
  if (error.status == 0) error.status = redirect_status_;
  return error;
}

HttpResult Transfer::result(CURLcode code) {
  if (code == CURLE_WRITE_ERROR && out_of_memory_) {
    HttpError error{"out of memory"};
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &error.status);
    return fail(std::move(error));
  }
  if (code != CURLE_OK) return fail(error_for(code));
  // libcurl takes a connection closed inside the headers for the end of an
  // answer; no answer came whole.
  if (!headers_ended_) return fail(HttpError{"the connection closed inside the answer's headers"});
  HttpResponse response = headers();
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = body_.take();
  return response;
}

}  // namespace base
