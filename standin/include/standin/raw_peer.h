#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace standin {

// An HTTPS peer on 127.0.0.1 that answers every request with the same bytes,
// exactly as given, and then closes the connection: for answers that a real
// server library would not send, such as a header block cut off or a header
// given twice. Its certificate is made at start for "localhost" by a CA of
// its own.
class RawPeer {
 public:
  explicit RawPeer(std::string answer);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // "https://localhost:" + port; empty when the peer could not start.
  std::string origin() const;
  const std::string& ca_pem() const { return ca_pem_; }

 private:
  void serve();

  const std::string answer_;
  std::string ca_pem_;
  void* context_ = nullptr;  // the SSL_CTX
  int port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace standin
