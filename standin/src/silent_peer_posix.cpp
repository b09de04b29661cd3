#include "standin/silent_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {
namespace {

bool wait_readable(int fd, std::chrono::milliseconds limit) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, static_cast<int>(limit.count())) == 1 && (watched.revents & POLLIN);
}

}  // namespace

SilentPeer::SilentPeer(Mode mode) : mode_(mode) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() {
  for (const int fd : held_) close(fd);
  if (listener_ >= 0) close(listener_);
}

std::string SilentPeer::origin() const {
  return listener_ < 0 ? std::string() : "https://127.0.0.1:" + std::to_string(port_);
}

bool SilentPeer::wait_for_client(std::chrono::milliseconds limit) {
  if (listener_ < 0) return false;
  // A queued connection makes the listener readable without being accepted.
  if (!wait_readable(listener_, limit)) return false;
  if (mode_ == Mode::kNeverAccept) return true;
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  held_.push_back(fd);
  return wait_readable(fd, limit);
}

}  // namespace standin
