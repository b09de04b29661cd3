#pragma once

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "base/http_client.h"
#include "cancel_state.h"
#include "http_extra_ca.h"
#include "http_transfer.h"

namespace base {

// What the engine keeps of one HttpClient: its share (connection pool and,
// when asked for, cookie store) and its extra CA.
struct ClientShare {
  CURLSH* share = nullptr;
  bool cookies = false;
  std::shared_ptr<const ExtraCa> extra_ca;
};

// The process's one transfer engine: one libcurl multi handle and the one
// thread that drives it, for every request of every client. Made on first
// use, ended at exit. The multi handle keeps the platform's trust store
// parsed between connections, and its name-lookup cache, for all clients.
class Engine {
 public:
  static Result<Engine*, HttpError> get();

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::future<HttpResult> submit(ClientShare* client, RequestPlan plan,
                                 std::shared_ptr<const CancelState> cancel);
  // Ends the client's requests, each with an HttpError, and frees its share;
  // returns when that is done. The client submits nothing afterwards.
  void close(ClientShare* client);
  void wake();

 private:
  struct Job {
    ClientShare* client;
    RequestPlan plan;
    std::promise<HttpResult> promise;
    std::shared_ptr<const CancelState> cancel;
  };
  struct Running {
    ClientShare* client;
    std::unique_ptr<Transfer> transfer;
    std::promise<HttpResult> promise;
    std::shared_ptr<const CancelState> cancel;
    bool answered = false;  // a headers-only answer given while its body drains
  };
  using RunningMap = std::map<CURL*, Running>;
  using Closing = std::vector<std::pair<ClientShare*, std::promise<void>>>;

  void run();
  void begin(Job job);
  // The promise is kept before the handle leaves the multi handle, which can
  // take a while.
  void end(RunningMap::iterator it, HttpResult result);
  void end_closed(ClientShare* client);
  void end_cancelled();
  void answer_headers();
  void end_finished();

  std::string start_error_;
  CURLM* multi_ = nullptr;
  std::thread thread_;
  RunningMap running_;  // the engine thread's alone

  std::mutex mutex_;  // guards what follows
  std::deque<Job> queue_;
  Closing closing_;
  bool stopping_ = false;
};

}  // namespace base
