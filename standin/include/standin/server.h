#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A scripted answer for one method and path (and, when given, raw query).
struct Route {
  std::string method = "GET";
  std::string path;
  std::optional<std::string> query;  // matched against the raw query when set
  int status = 200;
  Pairs headers;  // e.g. {"Content-Type", "text/xml; charset=utf-8"}, {"Set-Cookie", "..."}
  std::string body;
  std::chrono::milliseconds delay{0};
  std::optional<std::string> redirect_to;  // answers `status` (302 unless set otherwise) with Location
  enum class Close {
    kNo,             // a complete answer
    kBeforeAnswer,   // close the connection without answering
    kAfterHeaders,   // send the headers (with the full Content-Length), then close
    kAfterHalfBody,  // send the headers and half the body, then close
  };
  Close close = Close::kNo;
};

struct Part {
  std::string name;
  Pairs headers;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string raw_query;  // without "?"; empty when there is none
  Pairs query;            // decoded, in order
  Pairs headers;          // in order received
  std::string cookie;     // the Cookie header, empty when none
  std::string body;
  std::vector<Part> parts;  // multipart/form-data bodies, in the order sent
};

struct ServerOptions {
  std::string cert_host = "localhost";  // the name the server certificate is issued for
  bool expired = false;                 // a certificate whose validity ended yesterday
};

// A real HTTPS server on 127.0.0.1, port chosen by the system, with a CA and
// a server certificate made in memory at start. Routes may be added while it
// runs; requests without a route get 404.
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

  void add_route(Route route);
  void clear_routes();

  std::vector<RecordedRequest> requests() const;
  void clear_requests();
  // TCP connections accepted since start.
  std::size_t accepted_connections() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
