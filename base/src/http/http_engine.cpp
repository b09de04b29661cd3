#include "http_engine.h"

#include <atomic>
#include <new>
#include <system_error>

namespace base {
namespace {

constexpr char kCancelled[] = "request cancelled";
constexpr char kClosed[] = "request cancelled: the HTTP client was closed";
// Wakeups end the wait at once; this only bounds an idle wait.
constexpr int kMaxWaitMs = 60'000;

std::atomic<Engine*> g_running{nullptr};

void wake_running_engine() {
  if (Engine* engine = g_running.load()) engine->wake();
}

bool is_cancelled(const std::shared_ptr<const CancelState>& cancel) {
  return cancel != nullptr && cancel->cancelled.load();
}

}  // namespace

Result<Engine*, HttpError> Engine::get() {
  static Engine engine;
  if (!engine.start_error_.empty()) return fail(HttpError{engine.start_error_});
  return &engine;
}

Engine::Engine() {
  if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    start_error_ = std::string("cannot start libcurl: ") + curl_easy_strerror(code);
    return;
  }
  multi_ = curl_multi_init();
  if (multi_ == nullptr) {
    start_error_ = "cannot create the transfer engine";
    return;
  }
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
  g_running = nullptr;
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    thread_.join();
  }
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

std::future<HttpResult> Engine::submit(ClientShare* client, RequestPlan plan,
                                       std::shared_ptr<const CancelState> cancel) {
  std::promise<HttpResult> promise;
  std::future<HttpResult> future = promise.get_future();
  if (is_cancelled(cancel)) {
    promise.set_value(fail(HttpError{kCancelled}));
    return future;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{client, std::move(plan), std::move(promise), std::move(cancel)});
  }
  wake();
  return future;
}

void Engine::close(ClientShare* client) {
  std::promise<void> done;
  std::future<void> closed = done.get_future();
  {
    std::lock_guard lock(mutex_);
    closing_.emplace_back(client, std::move(done));
  }
  wake();
  closed.wait();
}

void Engine::wake() { curl_multi_wakeup(multi_); }

void Engine::run() {
  for (;;) {
    std::deque<Job> jobs;
    Closing closing;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(queue_);
      closing.swap(closing_);
      stopping = stopping_;
    }
    for (Job& job : jobs) begin(std::move(job));
    for (auto& [client, done] : closing) {
      end_closed(client);
      done.set_value();
    }
    if (stopping) {
      while (!running_.empty()) end(running_.begin(), fail(HttpError{kClosed}));
      return;
    }
    end_cancelled();

    int still_running = 0;
    if (const CURLMcode code = curl_multi_perform(multi_, &still_running); code != CURLM_OK) {
      const std::string message = std::string("transfer failed: ") + curl_multi_strerror(code);
      while (!running_.empty()) end(running_.begin(), fail(HttpError{message}));
    }
    answer_headers();
    end_finished();
    curl_multi_poll(multi_, nullptr, 0, kMaxWaitMs, nullptr);
  }
}

void Engine::begin(Job job) {
  if (is_cancelled(job.cancel)) {
    job.promise.set_value(fail(HttpError{kCancelled}));
    return;
  }
  try {
    const TransferContext context{job.client->share, job.client->cookies,
                                  job.client->extra_ca.get()};
    auto transfer = Transfer::make(job.plan, context);
    if (!transfer) {
      job.promise.set_value(fail(std::move(transfer).error()));
      return;
    }
    CURL* easy = (*transfer)->easy();
    if (const CURLMcode code = curl_multi_add_handle(multi_, easy); code != CURLM_OK) {
      job.promise.set_value(
          fail(HttpError{std::string("cannot start the request: ") + curl_multi_strerror(code)}));
      return;
    }
    running_.emplace(easy, Running{job.client, std::move(transfer).value(), std::move(job.promise),
                                   std::move(job.cancel)});
  } catch (const std::bad_alloc&) {
    job.promise.set_value(fail(HttpError{"out of memory"}));
  }
}

void Engine::end(RunningMap::iterator it, HttpResult result) {
  if (!it->second.answered) it->second.promise.set_value(std::move(result));
  curl_multi_remove_handle(multi_, it->first);
  running_.erase(it);
}

void Engine::end_closed(ClientShare* client) {
  for (auto it = running_.begin(); it != running_.end();) {
    const auto next = std::next(it);
    if (it->second.client == client) end(it, fail(HttpError{kClosed}));
    it = next;
  }
  // Its transfers are gone, so the share is no longer in use; this also
  // closes the connections it kept.
  curl_share_cleanup(client->share);
  client->share = nullptr;
}

void Engine::end_cancelled() {
  for (auto it = running_.begin(); it != running_.end();) {
    const auto next = std::next(it);
    if (is_cancelled(it->second.cancel)) end(it, fail(HttpError{kCancelled}));
    it = next;
  }
}

void Engine::answer_headers() {
  for (auto& [easy, running] : running_) {
    if (running.answered || !running.transfer->headers_only() ||
        !running.transfer->final_headers_in()) {
      continue;
    }
    running.promise.set_value(running.transfer->headers());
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
    if (transfer.headers_only() && transfer.final_headers_in()) {
      end(it, transfer.headers());
    } else {
      end(it, transfer.result(code));
    }
  }
}

}  // namespace base
