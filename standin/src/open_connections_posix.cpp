#include "open_connections.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {
namespace {

// The duplicate socket of the connection this thread serves; -1 until noted.
thread_local int* current_duplicate = nullptr;

}  // namespace

void OpenConnections::serve(const std::function<void()>& job) {
  int duplicate = -1;
  current_duplicate = &duplicate;
  job();
  current_duplicate = nullptr;
  if (duplicate >= 0) {
    std::lock_guard lock(mutex_);
    sockets_.erase(duplicate);
    ::close(duplicate);
  }
}

void OpenConnections::note(int socket) {
  if (current_duplicate == nullptr || *current_duplicate >= 0) return;
  std::lock_guard lock(mutex_);
  const int duplicate = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) return;
  if (ending_) ::shutdown(duplicate, SHUT_RDWR);
  sockets_.insert(duplicate);
  *current_duplicate = duplicate;
}

void shut_down_socket(int socket) { ::shutdown(socket, SHUT_RDWR); }

void OpenConnections::end_all() {
  std::lock_guard lock(mutex_);
  ending_ = true;
  for (const int socket : sockets_) ::shutdown(socket, SHUT_RDWR);
}

}  // namespace standin
