#include <winsock2.h>

#include "open_connections.h"

namespace standin {
namespace {

// The duplicate socket of the connection this thread serves; -1 until noted.
thread_local int* current_duplicate = nullptr;

// Socket handles fit in 32 bits, which is how OpenSSL hands them out too.
SOCKET as_socket(int socket) { return static_cast<SOCKET>(static_cast<unsigned int>(socket)); }

int duplicate_socket(int socket) {
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(as_socket(socket), GetCurrentProcessId(), &info) != 0) return -1;
  const SOCKET duplicate =
      WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (duplicate == INVALID_SOCKET) return -1;
  return static_cast<int>(duplicate);
}

}  // namespace

void OpenConnections::serve(const std::function<void()>& job) {
  int duplicate = -1;
  current_duplicate = &duplicate;
  job();
  current_duplicate = nullptr;
  if (duplicate >= 0) {
    std::lock_guard lock(mutex_);
    sockets_.erase(duplicate);
    closesocket(as_socket(duplicate));
  }
}

void OpenConnections::note(int socket) {
  if (current_duplicate == nullptr || *current_duplicate >= 0) return;
  std::lock_guard lock(mutex_);
  const int duplicate = duplicate_socket(socket);
  if (duplicate < 0) return;
  if (ending_) shut_down_socket(duplicate);
  sockets_.insert(duplicate);
  *current_duplicate = duplicate;
}

void shut_down_socket(int socket) { shutdown(as_socket(socket), SD_BOTH); }

void OpenConnections::end_all() {
  std::lock_guard lock(mutex_);
  ending_ = true;
  for (const int socket : sockets_) shut_down_socket(socket);
}

}  // namespace standin
