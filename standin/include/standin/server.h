#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest;

// What a route's responder makes of one request.
struct Answer {
  int status = 200;
  Pairs headers{};
  std::string body{};
  // Waited before answering; cut short when the server is destroyed.
  std::chrono::milliseconds delay{0};
};

// A scripted answer for one method and path (and, when given, raw query).
// Of several routes for the same request the one added last answers. The
// server sets Content-Length itself, and leaves Content-Type out unless the
// route gives one.
struct Route {
  std::string method = "GET";
  std::string path{};
  std::optional<std::string> query{};  // matched against the raw query when set
  int status = 200;
  Pairs headers{};  // e.g. {"Content-Type", "text/xml; charset=utf-8"}, {"Set-Cookie", "..."}
  std::string body{};
  // Waited before answering or closing; cut short when the server is destroyed.
  std::chrono::milliseconds delay{0};
  // Answers `status` (302 unless that is not a 3xx status) with this Location.
  std::optional<std::string> redirect_to{};
  // The request is read and recorded in every case. A client that sent it on
  // a reused connection may send it again on a new one when the connection
  // closes before any answer. Closing after the headers or half the body
  // needs a body to cut short.
  enum class Close {
    kNo,             // a complete answer
    kBeforeAnswer,   // close the connection without answering
    kAfterHeaders,   // send the headers (with the full Content-Length), then close
    kAfterHalfBody,  // send the headers and half the body, then close
    kHoldBody,       // send the headers, then hold the body until the server is destroyed
  };
  Close close = Close::kNo;
  // Matches every path that begins with `path`, not only `path` itself.
  bool path_prefix = false;
  // When set, its answer stands in for status, headers, body and delay. It
  // runs on the server's worker threads, outside the server's lock, for
  // several requests at once.
  std::function<Answer(const RecordedRequest&)> respond{};
};

struct Part {
  std::string name{};
  Pairs headers{};
  std::string content{};
};

struct RecordedRequest {
  std::string method{};
  std::string path{};       // as sent, not percent-decoded
  std::string raw_query{};  // without "?"; empty when there is none
  Pairs query{};            // decoded, in order
  // Sorted by name, case-insensitively; headers of the same name in the order
  // received.
  Pairs headers{};
  std::string cookie{};       // the Cookie header, empty when none
  std::string body{};         // the raw bytes, multipart bodies included
  std::vector<Part> parts{};  // multipart/form-data bodies, in the order sent
};

// The value of the first header called `name` in any letter case.
std::optional<std::string> find_header(const Pairs& headers, std::string_view name);

struct ServerOptions {
  std::string cert_host = "localhost";  // the name the server certificate is issued for
  bool expired = false;                 // a certificate whose validity ended yesterday
};

// A real HTTPS server on 127.0.0.1, port chosen by the system, with a CA and
// a server certificate made in memory at start. Routes may be added while it
// runs; requests without a route get 404 with an empty body. The server
// certificate names cert_host, and 127.0.0.1 too when that is "localhost".
// Every request is recorded, whether a route answers it or not.
class Server {
 public:
  explicit Server(ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const;
  // "https://localhost:" + port
  std::string origin() const;
  // The PEM of the CA that signed the server certificate.
  const std::string& ca_pem() const;
  // The PEM of that CA's private key, for tests that issue other
  // certificates in its name (a renewed or an expired copy of it).
  const std::string& ca_key_pem() const;
  // Empty while the server runs; otherwise why it could not start (then
  // port() is 0).
  const std::string& start_error() const;

  void add_route(Route route);
  void clear_routes();

  std::vector<RecordedRequest> requests() const;
  void clear_requests();
  // Wait, for at most `limit`, until `count` requests have been recorded, or
  // until `count` answers hold their body (Close::kHoldBody); whether they were.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const;
  bool wait_for_held_bodies(std::size_t count, std::chrono::milliseconds limit) const;
  // TCP connections accepted since start.
  std::size_t accepted_connections() const;
  // Threads that the stand-in servers of this process run now, so that a
  // measurement can tell them from the program's own.
  static std::size_t running_threads();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
