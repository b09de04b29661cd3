#pragma once

#include <chrono>

namespace standin {

// What SilentPeer needs of the platform's sockets; a socket is an int, -1
// when there is none.

// A TCP socket listening on 127.0.0.1 at a port the system chose, which is
// written to `port`.
int listen_on_loopback(int& port);
// Whether `socket` becomes readable within `limit`.
bool readable_within(int socket, std::chrono::milliseconds limit);
int accept_connection(int listener);
void close_socket(int socket);

}  // namespace standin
