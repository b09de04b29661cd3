/*
 * Implements the socket helpers with POSIX calls, marking the descriptors close-on-exec so that
 * programs started by this process do not inherit them.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "silent_peer_sockets.h"

namespace standin {

int listen_on_loopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The address has port 0, which lets the system choose; getsockname then writes the chosen port
  // into it.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool readable_within(int socket, std::chrono::milliseconds limit) {
  pollfd watched{socket, POLLIN, 0};
  // An error or hang-up alone also makes poll return 1, so POLLIN is tested as well.
  return poll(&watched, 1, static_cast<int>(limit.count())) == 1 && (watched.revents & POLLIN);
}

int accept_connection(int listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

void close_socket(int socket) { close(socket); }

}  // namespace standin
