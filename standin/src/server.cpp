#include "standin/server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>
#include <openssl/ssl.h>

#include "connection_queue.h"
#include "credentials.h"
#include "open_connections.h"
#include "request_record.h"
#include "route_answer.h"

namespace standin {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
// Unlike `.*`, this also matches line breaks, so a path with a decoded one still reaches the
// handlers.
constexpr char kAnyPath[] = R"([\s\S]*)";
// The library's default of 5 would make every sixth request of a client open
// a new connection.
constexpr std::size_t kKeepAliveRequests = 1000;
// Shared by all servers of the process. A server adds its threads only after a successful start,
// and its destructor subtracts them on the same condition.
std::atomic<std::size_t> g_running_threads{0};

// Each running server's listening thread and its pool of workers.
std::size_t threads_per_server() { return 1 + CPPHTTPLIB_THREAD_POOL_COUNT; }

}  // namespace

// The handlers and the listening thread hold `this`, so the destructor joins that thread before
// any member is destroyed.
class Server::Impl {
 public:
  explicit Impl(const ServerOptions& options) {
    CredentialsResult made = make_credentials({options.cert_host, options.expired});
    if (!made.error.empty()) {
      start_error_ = made.error;
      return;
    }
    ca_pem_ = std::move(made.credentials.ca_pem);
    ca_key_pem_ = std::move(made.credentials.ca_key_pem);
    server_ = std::make_unique<httplib::SSLServer>(made.credentials.server_cert.get(),
                                                   made.credentials.server_key.get());
    if (!server_->is_valid()) {
      start_error_ = "the TLS context did not accept the certificate";
      return;
    }
    install_handlers();
    // The server library calls this when it starts to listen, and deletes the queue itself.
    server_->new_task_queue = [this] {
      return new ConnectionQueue(CPPHTTPLIB_THREAD_POOL_COUNT, accepted_, connections_);
    };
    // Headers and body leave in separate writes; with Nagle's algorithm the
    // body would wait for the client's delayed ACK, some 40 ms per answer.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(kKeepAliveRequests);

    // Binding happens before the thread starts, so the port is known, and a failure reported, by
    // the time the constructor returns.
    port_ = server_->bind_to_any_port(kLoopback);
    if (port_ <= 0) {
      port_ = 0;
      start_error_ = "binding to 127.0.0.1 failed";
      return;
    }
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      listen_ended_ = true;
    });
    // Returns to the caller only once the server runs. listen_ended_ is needed for the case where
    // listening fails at once: is_running would then stay false and the loop would not end.
    while (!server_->is_running() && !listen_ended_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server_->is_running()) {
      start_error_ = "listening on 127.0.0.1 failed";
    } else {
      g_running_threads += threads_per_server();
    }
  }

  ~Impl() {
    {
      // Set under the mutex so that a worker between testing stopping_ and falling asleep cannot
      // miss the notification.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) {
      // The join comes last: the thread returns only after stop, and connections still open would
      // hold it up until end_all shuts them down.
      server_->stop();
      connections_.end_all();
      thread_.join();
      if (start_error_.empty()) g_running_threads -= threads_per_server();
    }
  }

  int port() const { return port_; }
  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& ca_key_pem() const { return ca_key_pem_; }
  const std::string& start_error() const { return start_error_; }

  // Routes are stored behind shared pointers, so clear_routes can run while a worker is still
  // sending the body of a route it found earlier.
  void add_route(Route route) {
    std::lock_guard lock(mutex_);
    routes_.push_back(std::make_shared<const Route>(std::move(route)));
  }

  void clear_routes() {
    std::lock_guard lock(mutex_);
    routes_.clear();
  }

  // Returns a copy made under the lock; requests that arrive later do not change it.
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  void clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  // Counts the requests now in the list, so clear_requests starts the count again. True at once
  // when enough are there already, false when the limit runs out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
  }

  // held_bodies_ only grows, so `count` covers the server's whole life and clear_requests has no
  // effect on it.
  bool wait_for_held_bodies(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return held_bodies_ >= count; });
  }

  std::size_t accepted_connections() const { return accepted_.load(); }

 private:
  void install_handlers() {
    const auto without_body = [this](const httplib::Request& request, httplib::Response& response) {
      handle(request, {}, response);
    };
    const auto with_body = [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
      handle(request, read_body(request, reader), response);
    };
    server_->Get(kAnyPath, without_body);
    server_->Options(kAnyPath, without_body);
    server_->Post(kAnyPath, with_body);
    server_->Put(kAnyPath, with_body);
    server_->Patch(kAnyPath, with_body);
    server_->Delete(kAnyPath, with_body);
    server_->set_post_routing_handler(
        [](const httplib::Request&, httplib::Response& response) { finish_headers(response); });
  }

  // The raw bytes of the body. For multipart bodies the library would hand
  // out the parts only, without their headers; while reading, the request
  // briefly shows it another Content-Type so that it passes the bytes on
  // unparsed. The request object itself is not const; the library only
  // lends it as const.
  static std::string read_body(const httplib::Request& request,
                               const httplib::ContentReader& reader) {
    std::string body;
    const auto receive = [&body](const char* data, std::size_t size) {
      body.append(data, size);
      return true;
    };
    if (!request.is_multipart_form_data()) {
      reader(receive);
      return body;
    }
    auto& headers = const_cast<httplib::Request&>(request).headers;
    // The lookup finds an entry, since is_multipart_form_data is true only with a Content-Type
    // present. The headers compare names without regard to case.
    const auto content_type = headers.lower_bound("Content-Type");
    std::string original = std::exchange(content_type->second, "application/octet-stream");
    reader(receive);
    // Put back before record_request runs, which copies this header and reads the boundary from
    // it.
    content_type->second = std::move(original);
    return body;
  }

  // The connection is noted first so that shutdown can reach it during a delay or a held body. The
  // request is stored before any answer goes out, so a client that has its answer will find the
  // request in requests(); one that matches no route is recorded too.
  void handle(const httplib::Request& request, std::string body, httplib::Response& response) {
    connections_.note(SSL_get_fd(request.ssl));
    RecordedRequest record = record_request(request, std::move(body));
    SharedRoute route;
    {
      std::lock_guard lock(mutex_);
      route = find_route(routes_, record);
      requests_.push_back(record);
    }
    changed_.notify_all();
    if (!route) {
      response.status = 404;
      return;
    }
    // Runs without the mutex, so a responder may itself call methods such as requests or add_route
    // without a deadlock.
    route = take_responder_answer(std::move(route), record);
    if (route->delay.count() > 0) {
      std::unique_lock lock(mutex_);
      // The wait gives up the mutex, so other requests go on meanwhile. When the server stops, the
      // delay ends early.
      stopped_.wait_for(lock, route->delay, [this] { return stopping_; });
    }
    if (route->close == Route::Close::kBeforeAnswer) {
      // The peer sees the connection end; the library then finds the socket
      // closed, writes nothing and drops the connection.
      shut_down_socket(SSL_get_fd(request.ssl));
      response.status = 500;
      return;
    }
    // The callback runs for Close::kHoldBody only, when the library asks for the body after handle
    // has returned. It counts the body before it blocks, which lets wait_for_held_bodies return
    // while the body is still held. A route with an empty body has no content provider and so is
    // not held.
    answer(route, response, [this] {
      std::unique_lock lock(mutex_);
      ++held_bodies_;
      changed_.notify_all();
      stopped_.wait(lock, [this] { return stopping_; });
    });
  }

  std::string ca_pem_;
  std::string ca_key_pem_;
  std::string start_error_;
  int port_ = 0;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::atomic<bool> listen_ended_ = false;
  std::atomic<std::size_t> accepted_ = 0;
  OpenConnections connections_;

  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  mutable std::condition_variable changed_;  // a request recorded, a body held
  bool stopping_ = false;
  std::size_t held_bodies_ = 0;
  std::vector<SharedRoute> routes_;
  std::vector<RecordedRequest> requests_;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(options)) {}
// Defaulted here because destroying Impl needs its full definition.
Server::~Server() = default;

int Server::port() const { return impl_->port(); }
std::string Server::origin() const { return "https://localhost:" + std::to_string(port()); }
const std::string& Server::ca_pem() const { return impl_->ca_pem(); }
const std::string& Server::ca_key_pem() const { return impl_->ca_key_pem(); }
const std::string& Server::start_error() const { return impl_->start_error(); }

void Server::add_route(Route route) { impl_->add_route(std::move(route)); }
void Server::clear_routes() { impl_->clear_routes(); }

std::vector<RecordedRequest> Server::requests() const { return impl_->requests(); }
void Server::clear_requests() { impl_->clear_requests(); }
bool Server::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
  return impl_->wait_for_requests(count, limit);
}
bool Server::wait_for_held_bodies(std::size_t count, std::chrono::milliseconds limit) const {
  return impl_->wait_for_held_bodies(count, limit);
}
std::size_t Server::accepted_connections() const { return impl_->accepted_connections(); }
std::size_t Server::running_threads() { return g_running_threads.load(); }

}  // namespace standin
