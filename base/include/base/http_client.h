#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace base {

// One value for every URL, connection, TLS, transfer or body failure, and for
// a request cancelled (see base/cancel_scope.h).
struct HttpError {
  std::string message;
  // The status of the last answer received before the failure (a body cut
  // short, a refused redirect), 0 when none arrived.
  long status = 0;
  bool operator==(const HttpError&) const = default;
};

// HttpError { message: "…", status: 0 }
std::string debug_string(const HttpError& error);

// The final answer after redirects: its status, its own Content-Type and its
// own body; nothing of an earlier answer stays.
struct HttpResponse {
  long status = 0;
  std::string content_type;  // empty when the answer has no Content-Type header
  std::string body;          // the raw bytes, whole
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// One text part of a multipart/form-data body: no content type of its own.
struct FormPart {
  std::string name;
  std::string value;
};

struct HttpClientOptions {
  // An in-memory cookie store by the rules of RFC 6265, shared by every
  // request of this client (each hop of a redirect its own cookies) and by
  // no other client.
  bool cookies = false;
  // A CA certificate (PEM) trusted besides the platform's roots; tests and
  // the demo use it for the stand-in's certificate made at run time.
  std::string extra_ca_pem;
};

using HttpResult = Result<HttpResponse, HttpError>;

// Takes the body of a request's final answer piece by piece as it arrives,
// on the transfer engine's thread, so that nobody holds the body whole. It
// never sees a redirect's body. A piece is the sink's to read only during
// the call. The calls end before the request's result is given; a call
// that throws std::bad_alloc fails the request.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // The final answer's status and Content-Type, once, before its first
  // piece; not called for an answer without a body.
  virtual void begin(long status, std::string_view content_type) = 0;
  virtual void piece(std::string_view bytes) = 0;
};

// A handle to one HTTP client: its own connection pool and, when asked for,
// its own cookie store; no two clients share a connection or a cookie. Copies
// share the client, which lives while any handle does. Every client's requests
// run on the process's one transfer engine (one thread, started on first use)
// and may overlap; a request belongs to the cancellation scope open when it is
// made. Only http and https URLs are used, for the first request and for
// every redirect (at most 10 are followed). A request still running when the
// last handle goes ends with an HttpError.
class HttpClient {
 public:
  [[nodiscard]] static Result<HttpClient, HttpError> create(HttpClientOptions options = {});

  // GET url, with "?" and the form-urlencoded pairs appended when there are any.
  [[nodiscard]] std::future<HttpResult> get(std::string url, QueryPairs query = {}) const;
  // As get, the body going to `sink` instead of the result, which holds the
  // final answer's status and Content-Type and an empty body. The result
  // still tells whether the body arrived whole.
  [[nodiscard]] std::future<HttpResult> get_streamed(std::string url, QueryPairs query,
                                                     std::shared_ptr<BodySink> sink) const;
  // GET url, answered once the final answer's headers are in, with an empty
  // body: however slowly the body follows, or if it never does, nobody waits
  // for it.
  [[nodiscard]] std::future<HttpResult> get_headers(std::string url) const;
  // POST url with a multipart/form-data body of text parts, in the order given.
  [[nodiscard]] std::future<HttpResult> post_multipart(std::string url,
                                                       std::vector<FormPart> parts) const;

  class Impl;

 private:
  explicit HttpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace base
