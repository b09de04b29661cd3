/*
 * Sends one fixed answer over TLS to each client whose request head it could read, one client at a
 * time on a background thread. The constructor makes the certificate, opens the listener and only
 * then starts the thread, so a failed step leaves no thread running. The destructor sets a flag
 * that the serving loop tests between clients.
 */
#include "standin/raw_peer.h"

#include <chrono>
#include <string_view>

#include <openssl/ssl.h>

#include "credentials.h"
#include "silent_peer_sockets.h"

namespace standin {
namespace {

using namespace std::chrono_literals;

// Null on any failure, with ca_pem untouched. The context holds its own references to the
// certificate and key, so `made` may release its own on return.
SSL_CTX* server_context(std::string& ca_pem) {
  CredentialsResult made = make_credentials({.host = "localhost"});
  if (!made.error.empty()) return nullptr;
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr) return nullptr;
  if (SSL_CTX_use_certificate(context, made.credentials.server_cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context, made.credentials.server_key.get()) != 1) {
    SSL_CTX_free(context);
    return nullptr;
  }
  ca_pem = std::move(made.credentials.ca_pem);
  return context;
}

// Reads the request's head, which is all a GET has.
bool read_request(SSL* ssl) {
  std::string head;
  char buffer[4096];
  // Searches all that was read so far, because the blank line may be split between two reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return false;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

RawPeer::RawPeer(std::string answer) : answer_(std::move(answer)) {
  SSL_CTX* context = server_context(ca_pem_);
  if (context == nullptr) return;
  listener_ = listen_on_loopback(port_);
  if (listener_ < 0) {
    SSL_CTX_free(context);
    return;
  }
  context_ = context;
  thread_ = std::thread([this] { serve(); });
}

RawPeer::~RawPeer() {
  stopping_ = true;
  // The thread uses the listener and the context until its loop ends, so both are released after
  // the join.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close_socket(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string RawPeer::origin() const {
  return listener_ < 0 ? std::string() : "https://localhost:" + std::to_string(port_);
}

void RawPeer::serve() {
  while (!stopping_) {
    // The short wait lets an idle loop notice stopping_ within about 20 ms.
    if (!readable_within(listener_, 20ms)) continue;
    const int socket = accept_connection(listener_);
    if (socket < 0) continue;
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    if (ssl != nullptr && SSL_set_fd(ssl, socket) == 1 && SSL_accept(ssl) == 1 &&
        read_request(ssl)) {
      SSL_write(ssl, answer_.data(), static_cast<int>(answer_.size()));
      SSL_shutdown(ssl);
    }
    // SSL_free accepts null and does not close a socket given through SSL_set_fd, hence the
    // separate close.
    SSL_free(ssl);
    close_socket(socket);
  }
}

}  // namespace standin
