#pragma once

#include <functional>
#include <mutex>
#include <set>

namespace standin {

// The platform's socket calls the class needs. Ends both directions of a
// connection; the peer sees it close.
void shut_down_socket(int socket);
// A socket of our own for the same connection, -1 when none could be made.
int duplicate_socket(int socket);
void close_duplicate(int socket);

// The connections that have sent a request. A worker holds a connection open
// between requests until the keep-alive time runs out; ending them all at
// shutdown spares the server's owner that wait.
class OpenConnections {
 public:
  // Runs the job that serves one connection on this thread.
  void serve(const std::function<void()>& job);
  // Called while serving a request on `socket`, the connection's own socket.
  void note(int socket);
  // Shuts down every noted connection, and any noted later.
  void end_all();

 private:
  std::mutex mutex_;
  // Duplicates of the connections' sockets: their numbers stay ours until we
  // close them, so no other socket of the process can be shut down by mistake.
  std::set<int> sockets_;
  bool ending_ = false;
};

}  // namespace standin
