#include "standin/silent_peer.h"

#include "silent_peer_sockets.h"

namespace standin {

SilentPeer::SilentPeer(Mode mode) : mode_(mode), listener_(listen_on_loopback(port_)) {}

SilentPeer::~SilentPeer() {
  for (const int socket : held_) close_socket(socket);
  if (listener_ >= 0) close_socket(listener_);
}

std::string SilentPeer::origin() const {
  return listener_ < 0 ? std::string() : "https://127.0.0.1:" + std::to_string(port_);
}

bool SilentPeer::wait_for_client(std::chrono::milliseconds limit) {
  if (listener_ < 0) return false;
  // A queued connection makes the listener readable without being accepted.
  if (!readable_within(listener_, limit)) return false;
  if (mode_ == Mode::kNeverAccept) return true;
  const int socket = accept_connection(listener_);
  if (socket < 0) return false;
  held_.push_back(socket);
  // The limit applies afresh here, so the call may take up to twice as long.
  return readable_within(socket, limit);
}

}  // namespace standin
