#include <winsock2.h>

#include "open_connections.h"

namespace standin {
namespace {

// Socket handles fit in 32 bits, which is how OpenSSL hands them out too.
SOCKET as_socket(int socket) { return static_cast<SOCKET>(static_cast<unsigned int>(socket)); }

}  // namespace

void shut_down_socket(int socket) { shutdown(as_socket(socket), SD_BOTH); }

int duplicate_socket(int socket) {
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(as_socket(socket), GetCurrentProcessId(), &info) != 0) return -1;
  const SOCKET duplicate =
      WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (duplicate == INVALID_SOCKET) return -1;
  return static_cast<int>(duplicate);
}

void close_duplicate(int socket) { closesocket(as_socket(socket)); }

}  // namespace standin
