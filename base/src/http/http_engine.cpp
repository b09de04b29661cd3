#include "http_engine.h"

#include <atomic>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "openssl_setup.h"

namespace base {
namespace {

constexpr char kCancelled[] = "request cancelled";
constexpr char kClosed[] = "request cancelled: the HTTP client was closed";
constexpr char kStopped[] = "the transfer engine has stopped";
// Short enough to be kept without an allocation, so that saying it cannot fail.
constexpr char kOutOfMemory[] = "out of memory";
// Wakeups end the wait at once; this only bounds an idle wait.
constexpr int kMaxWaitMs = 60'000;
// Without libcurl's wakeup channel nothing ends the wait early: a new
// request or a cancel then waits for the next of these short polls.
constexpr int kWaitWithoutWakeupMs = 20;

std::atomic<Engine*> g_running{nullptr};

void wake_running_engine() {
  if (Engine* engine = g_running.load()) engine->wake();
}

bool is_cancelled(const std::shared_ptr<const CancelState>& cancel) {
  return cancel != nullptr && cancel->cancelled.load();
}

// A result made on the engine's thread: a failed allocation fails the one
// request it was for, never the thread.
template <class Make>
HttpResult guarded(Make make) noexcept {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return fail(HttpError{kOutOfMemory});
  }
}

template <class Make>
Result<Ok, HttpError> guarded_step(Make make) noexcept {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return fail(HttpError{kOutOfMemory});
  }
}

HttpResult failed(const char* message) noexcept {
  return guarded([message]() -> HttpResult { return fail(HttpError{message}); });
}

struct StartFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds the engine from its start until exit, when it stops the engine's
// service; clients may hold the object longer.
struct EngineHolder {
  std::shared_ptr<Engine> engine;
  ~EngineHolder() { engine->stop(); }
};

}  // namespace

Result<std::shared_ptr<Engine>, HttpError> Engine::get() {
  try {
    // Made inside the static's initialisation, after the libraries the
    // engine starts have registered their own ends at exit: the holder's
    // end then comes before theirs. A start that failed is tried again.
    static EngineHolder holder{[] {
      auto engine = std::make_shared<Engine>();
      if (!engine->start_error_.empty()) throw StartFailure(engine->start_error_);
      return engine;
    }()};
    return holder.engine;
  } catch (const StartFailure& failure) {
    return fail(HttpError{failure.what()});
  } catch (const std::bad_alloc&) {
    return fail(HttpError{kOutOfMemory});
  }
}

Engine::Engine() {
  if (!prepare_openssl()) {
    start_error_ = "cannot start OpenSSL";
    return;
  }
  if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    start_error_ = std::string("cannot start libcurl: ") + curl_easy_strerror(code);
    return;
  }
  multi_ = curl_multi_init();
  if (multi_ == nullptr) {
    start_error_ = "cannot create the transfer engine";
    return;
  }
  // libcurl makes its wakeup channel when it can and says nothing when it
  // cannot; a wakeup sent now tells, and the first wait takes it.
  idle_wait_ms_ = curl_multi_wakeup(multi_) == CURLM_OK ? kMaxWaitMs : kWaitWithoutWakeupMs;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    start_error_ = "cannot start the transfer engine's thread";
    return;
  }
  g_running = this;
  set_cancel_waker(&wake_running_engine);
}

Engine::~Engine() {
  stop();
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

void Engine::stop() {
  Engine* self = this;
  g_running.compare_exchange_strong(self, nullptr);
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    curl_multi_wakeup(multi_);
  }
  thread_.join();
  std::lock_guard lock(mutex_);
  curl_multi_cleanup(multi_);
  multi_ = nullptr;
}

Result<Ok, HttpError> Engine::add_client(ClientShare* client) {
  std::lock_guard lock(mutex_);
  if (stopping_) return fail(HttpError{kStopped});
  try {
    clients_.insert(client);
  } catch (const std::bad_alloc&) {
    return fail(HttpError{kOutOfMemory});
  }
  return Ok{};
}

std::future<HttpResult> Engine::submit(ClientShare* client, RequestPlan plan,
                                       std::shared_ptr<const CancelState> cancel) {
  std::promise<HttpResult> promise;
  std::future<HttpResult> future = promise.get_future();
  if (is_cancelled(cancel)) {
    promise.set_value(failed(kCancelled));
    return future;
  }
  std::lock_guard lock(mutex_);
  if (stopping_) {
    promise.set_value(failed(kStopped));
    return future;
  }
  try {
    // The room first, so that a failure leaves the promise here to keep.
    queue_.reserve(queue_.size() + 1);
  } catch (const std::bad_alloc&) {
    promise.set_value(fail(HttpError{kOutOfMemory}));
    return future;
  }
  queue_.push_back(Job{client, std::move(plan), std::move(promise), std::move(cancel)});
  curl_multi_wakeup(multi_);
  return future;
}

void Engine::close(ClientShare* client) {
  std::unique_lock lock(mutex_);
  if (client->closed) return;
  client->close_asked = true;
  curl_multi_wakeup(multi_);
  closed_.wait(lock, [client] { return client->closed; });
}

void Engine::wake() {
  std::lock_guard lock(mutex_);
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

void Engine::run() {
  for (;;) {
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      // Swapped, not copied: the two buffers take turns, and the engine's
      // thread allocates nothing for them.
      jobs_.swap(queue_);
      stopping = stopping_;
    }
    for (Job& job : jobs_) begin(job);
    jobs_.clear();
    close_asked_clients();
    if (stopping) {
      finish_stopping();
      return;
    }
    end_cancelled();

    int still_running = 0;
    if (const CURLMcode code = curl_multi_perform(multi_, &still_running); code != CURLM_OK) {
      while (!running_.empty()) {
        end(running_.begin(), guarded([code]() -> HttpResult {
              return fail(HttpError{std::string("transfer failed: ") + curl_multi_strerror(code)});
            }));
      }
    }
    answer_headers();
    end_finished();
    curl_multi_poll(multi_, nullptr, 0, idle_wait_ms_, nullptr);
  }
}

void Engine::begin(Job& job) {
  if (is_cancelled(job.cancel)) {
    job.promise.set_value(failed(kCancelled));
    return;
  }
  try {
    const TransferContext context{job.client->share, job.client->cookies.get(),
                                  job.client->extra_ca.get()};
    auto transfer = Transfer::make(job.plan, context);
    if (!transfer) {
      job.promise.set_value(fail(std::move(transfer).error()));
      return;
    }
    CURL* easy = (*transfer)->easy();
    // The entry is made before anything moves into it: until then a failure
    // leaves the job's promise to keep.
    const auto entry = running_.try_emplace(easy).first;
    if (const CURLMcode code = curl_multi_add_handle(multi_, easy); code != CURLM_OK) {
      running_.erase(entry);
      job.promise.set_value(
          fail(HttpError{std::string("cannot start the request: ") + curl_multi_strerror(code)}));
      return;
    }
    Running& running = entry->second;
    running.client = job.client;
    running.transfer = std::move(transfer).value();
    running.promise = std::move(job.promise);
    running.cancel = std::move(job.cancel);
  } catch (const std::bad_alloc&) {
    job.promise.set_value(fail(HttpError{kOutOfMemory}));
  }
}

void Engine::end(RunningMap::iterator it, HttpResult result) {
  if (!it->second.answered) it->second.promise.set_value(std::move(result));
  curl_multi_remove_handle(multi_, it->first);
  running_.erase(it);
}

void Engine::close_asked_clients() {
  for (;;) {
    ClientShare* client = nullptr;
    {
      std::lock_guard lock(mutex_);
      for (ClientShare* known : clients_) {
        if (known->close_asked) {
          client = known;
          break;
        }
      }
    }
    if (client == nullptr) return;
    end_client(client);
    {
      std::lock_guard lock(mutex_);
      clients_.erase(client);
      client->closed = true;
    }
    closed_.notify_all();
  }
}

void Engine::end_client(ClientShare* client) {
  for (auto it = running_.begin(); it != running_.end();) {
    const auto next = std::next(it);
    if (it->second.client == client) end(it, failed(kClosed));
    it = next;
  }
  // Its transfers are gone, so the share is no longer in use; this also
  // closes the connections it kept.
  curl_share_cleanup(client->share);
  client->share = nullptr;
}

void Engine::finish_stopping() {
  while (!running_.empty()) end(running_.begin(), failed(kClosed));
  std::vector<Job> late;
  {
    std::lock_guard lock(mutex_);
    late.swap(queue_);
  }
  for (Job& job : late) job.promise.set_value(failed(kStopped));
  {
    std::lock_guard lock(mutex_);
    for (ClientShare* client : clients_) {
      curl_share_cleanup(client->share);
      client->share = nullptr;
      client->closed = true;
    }
    clients_.clear();
  }
  closed_.notify_all();
}

void Engine::end_cancelled() {
  for (auto it = running_.begin(); it != running_.end();) {
    const auto next = std::next(it);
    if (is_cancelled(it->second.cancel)) end(it, failed(kCancelled));
    it = next;
  }
}

void Engine::answer_headers() {
  for (auto& entry : running_) {
    Running& running = entry.second;
    if (running.answered || !running.transfer->headers_only() ||
        !running.transfer->final_headers_in()) {
      continue;
    }
    const Transfer& transfer = *running.transfer;
    running.promise.set_value(guarded([&transfer]() -> HttpResult { return transfer.headers(); }));
    running.answered = true;
  }
}

void Engine::end_finished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message is gone once its handle leaves the multi handle.
    const CURLcode code = message->data.result;
    const auto it = running_.find(message->easy_handle);
    if (it == running_.end()) continue;
    Transfer& transfer = *it->second.transfer;
    if (transfer.redirected(code)) {
      follow(it, code);
      continue;
    }
    end(it, guarded([&]() -> HttpResult {
          if (transfer.headers_only() && transfer.final_headers_in()) return transfer.headers();
          return transfer.result(code);
        }));
  }
}

void Engine::follow(RunningMap::iterator it, CURLcode code) {
  // The command's cancellation counts between hops too.
  if (is_cancelled(it->second.cancel)) {
    end(it, failed(kCancelled));
    return;
  }
  CURL* easy = it->first;
  curl_multi_remove_handle(multi_, easy);
  Result<Ok, HttpError> next = guarded_step([&] { return it->second.transfer->next_hop(code); });
  if (next) {
    if (const CURLMcode added = curl_multi_add_handle(multi_, easy); added != CURLM_OK) {
      next = guarded_step([added]() -> Result<Ok, HttpError> {
        return fail(
            HttpError{std::string("cannot start the request: ") + curl_multi_strerror(added)});
      });
    }
  }
  if (!next) end(it, fail(std::move(next).error()));
}

}  // namespace base
