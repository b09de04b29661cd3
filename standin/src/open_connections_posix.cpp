/*
 * Implements the socket calls with POSIX functions; a duplicate refers to the same connection, so
 * shutting it down ends the original's traffic too.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "open_connections.h"

namespace standin {

void shut_down_socket(int socket) { ::shutdown(socket, SHUT_RDWR); }

int duplicate_socket(int socket) { return ::fcntl(socket, F_DUPFD_CLOEXEC, 0); }

void close_duplicate(int socket) { ::close(socket); }

}  // namespace standin
