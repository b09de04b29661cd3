#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace standin {

// A TCP listener on 127.0.0.1 that never says a word, for requests that must
// hang before any answer: a client's connection either waits in the listen
// queue (never accepted) or is accepted and its TLS handshake never answered.
class SilentPeer {
 public:
  enum class Mode { kNeverAccept, kAcceptAndHold };

  explicit SilentPeer(Mode mode);
  ~SilentPeer();
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;

  // "https://127.0.0.1:" + port; empty when the listener could not start.
  std::string origin() const;

  // Waits, for at most `limit`, until a client's connection has reached the
  // peer: queued, or accepted with its first bytes (the TLS hello) in.
  bool wait_for_client(std::chrono::milliseconds limit);

 private:
  Mode mode_;
  int port_ = 0;
  int listener_ = -1;
  std::vector<int> held_;
};

}  // namespace standin
