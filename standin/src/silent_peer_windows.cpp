#include <winsock2.h>
#include <ws2tcpip.h>

#include "standin/silent_peer.h"

namespace standin {
namespace {

// Socket handles fit in 32 bits, which is how the peer keeps them.
SOCKET as_socket(int socket) { return static_cast<SOCKET>(static_cast<unsigned int>(socket)); }

bool wait_readable(int fd, std::chrono::milliseconds limit) {
  WSAPOLLFD watched{as_socket(fd), POLLRDNORM, 0};
  return WSAPoll(&watched, 1, static_cast<INT>(limit.count())) == 1 &&
         (watched.revents & POLLRDNORM);
}

}  // namespace

SilentPeer::SilentPeer(Mode mode) : mode_(mode) {
  // Counted by Winsock: harmless when the server library started it already.
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(fd);
    return;
  }
  listener_ = static_cast<int>(fd);
  port_ = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() {
  for (const int fd : held_) closesocket(as_socket(fd));
  if (listener_ >= 0) closesocket(as_socket(listener_));
  WSACleanup();
}

std::string SilentPeer::origin() const {
  return listener_ < 0 ? std::string() : "https://127.0.0.1:" + std::to_string(port_);
}

bool SilentPeer::wait_for_client(std::chrono::milliseconds limit) {
  if (listener_ < 0) return false;
  // A queued connection makes the listener readable without being accepted.
  if (!wait_readable(listener_, limit)) return false;
  if (mode_ == Mode::kNeverAccept) return true;
  const SOCKET fd = accept(as_socket(listener_), nullptr, nullptr);
  if (fd == INVALID_SOCKET) return false;
  held_.push_back(static_cast<int>(fd));
  return wait_readable(static_cast<int>(fd), limit);
}

}  // namespace standin
