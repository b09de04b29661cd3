/*
 * Implements the socket helpers with Winsock. Handles are narrowed to int when they are returned
 * and widened again by as_socket when they come back in, so callers see the same int convention as
 * on POSIX.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "silent_peer_sockets.h"

namespace standin {
namespace {

// Socket handles fit in 32 bits, which is how the peer keeps them.
SOCKET as_socket(int socket) { return static_cast<SOCKET>(static_cast<unsigned int>(socket)); }

}  // namespace

int listen_on_loopback(int& port) {
  // Counted by Winsock: harmless when the server library started it already.
  WSADATA data;
  // Winsock must be started before the first socket call; this function runs before the other
  // helpers, which need the listener or a socket accepted from it.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return -1;
  const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // Port 0 in the address asks the system for a free one, which getsockname reads back.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return static_cast<int>(fd);
}

bool readable_within(int socket, std::chrono::milliseconds limit) {
  WSAPOLLFD watched{as_socket(socket), POLLRDNORM, 0};
  return WSAPoll(&watched, 1, static_cast<INT>(limit.count())) == 1 &&
         (watched.revents & POLLRDNORM);
}

int accept_connection(int listener) {
  const SOCKET socket = accept(as_socket(listener), nullptr, nullptr);
  // The failure value is mapped to -1, which callers test for as a negative number.
  return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket);
}

void close_socket(int socket) { closesocket(as_socket(socket)); }

}  // namespace standin
