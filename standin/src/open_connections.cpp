/*
 * Keeps a duplicate of each noted connection's socket so that another thread can shut the
 * connections down. serve sets up a slot for its thread, note fills it at most once while the job
 * runs, and serve closes the duplicate afterwards.
 */
#include "open_connections.h"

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
    // Erased and closed under one lock, so end_all cannot meet a number that is already closed.
    sockets_.erase(duplicate);
    close_duplicate(duplicate);
  }
}

void OpenConnections::note(int socket) {
  if (current_duplicate == nullptr || *current_duplicate >= 0) return;
  std::lock_guard lock(mutex_);
  const int duplicate = duplicate_socket(socket);
  if (duplicate < 0) return;
  // end_all has already gone through the set, so a latecomer is shut down here.
  if (ending_) shut_down_socket(duplicate);
  sockets_.insert(duplicate);
  *current_duplicate = duplicate;
}

void OpenConnections::end_all() {
  std::lock_guard lock(mutex_);
  ending_ = true;
  for (const int socket : sockets_) shut_down_socket(socket);
}

}  // namespace standin
