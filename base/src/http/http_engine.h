#pragma once

#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "base/http_client.h"
#include "cancel_state.h"
#include "cookie_store.h"
#include "http_extra_ca.h"
#include "http_transfer.h"

namespace base {

// What the engine keeps of one HttpClient: its share (connection pool), its
// cookie store when asked for (the engine's thread alone uses it) and its
// extra CA. The flags belong to the engine's mutex.
struct ClientShare {
  CURLSH* share = nullptr;
  std::unique_ptr<CookieStore> cookies;
  std::shared_ptr<const ExtraCa> extra_ca;
  bool close_asked = false;
  bool closed = false;
};

// The process's one transfer engine: one libcurl multi handle and the one
// thread that drives it, for every request of every client. Made on first
// use; its service ends at exit, while the object lives on for as long as a
// client holds it, so that a client destroyed after that (one kept in a
// namespace-scope object) closes at once instead of waiting for a thread
// that is gone.
class Engine {
 public:
  static Result<std::shared_ptr<Engine>, HttpError> get();

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine frees the share when the client closes, or at exit.
  Result<Ok, HttpError> add_client(ClientShare* client);
  std::future<HttpResult> submit(ClientShare* client, RequestPlan plan,
                                 std::shared_ptr<const CancelState> cancel);
  // Ends the client's requests, each with an HttpError, and frees its share;
  // returns when that is done. The client submits nothing afterwards.
  void close(ClientShare* client);
  void wake();
  // Ends every request and frees every share while the libraries under them
  // are still there, and stops the thread; later requests fail at once.
  void stop();

  // The engine thread's id, for tests that must tell its work from theirs.
  std::thread::id thread_id() const { return thread_.get_id(); }

 private:
  struct Job {
    ClientShare* client;
    RequestPlan plan;
    std::promise<HttpResult> promise;
    std::shared_ptr<const CancelState> cancel;
  };
  struct Running {
    ClientShare* client = nullptr;
    std::unique_ptr<Transfer> transfer;
    std::promise<HttpResult> promise;
    std::shared_ptr<const CancelState> cancel;
    bool answered = false;  // a headers-only answer given while its body drains
  };
  using RunningMap = std::map<CURL*, Running>;

  void run();
  void begin(Job& job);
  // The promise is kept before the handle leaves the multi handle, which can
  // take a while.
  void end(RunningMap::iterator it, HttpResult result);
  void close_asked_clients();
  void end_client(ClientShare* client);
  void end_cancelled();
  void answer_headers();
  void end_finished();
  // Sends a redirected request on to its next hop on the same handle, so
  // that its connection is kept, or ends it.
  void follow(RunningMap::iterator it, CURLcode code);
  void finish_stopping();

  std::string start_error_;
  CURLM* multi_ = nullptr;
  int idle_wait_ms_ = 0;
  std::thread thread_;
  RunningMap running_;     // the engine thread's alone
  std::vector<Job> jobs_;  // the engine thread's alone: the queue taken over

  std::mutex mutex_;  // guards what follows, and the flags of every client
  std::condition_variable closed_;
  std::vector<Job> queue_;
  std::set<ClientShare*> clients_;
  bool stopping_ = false;
};

}  // namespace base
