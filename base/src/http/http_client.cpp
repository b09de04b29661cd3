#include "base/http_client.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <curl/curl.h>

#include "base/form_encoding.h"
#include "http_cancel.h"
#include "http_cookie_jar.h"
#include "http_extra_ca.h"
#include "http_transfer.h"

namespace base {

namespace {

constexpr char kCancelled[] = "request cancelled";
constexpr char kClosed[] = "request cancelled: the HTTP client was closed";
// Wakeups end the wait at once; this only bounds an idle wait.
constexpr int kMaxWaitMs = 60'000;

Result<Ok, HttpError> init_curl_once() {
  static std::once_flag once;
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) {
    return fail(HttpError{std::string("cannot start libcurl: ") + curl_easy_strerror(code)});
  }
  return Ok{};
}

}  // namespace

// Owns one libcurl multi handle and the worker thread that drives it, so
// that all requests of a client share its connections.
class HttpClient::Impl {
 public:
  Impl() = default;
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Result<Ok, HttpError> start(const HttpClientOptions& options);
  std::future<HttpResult> submit(RequestPlan plan);

 private:
  struct Pending {
    RequestPlan plan;
    std::promise<HttpResult> promise;
    std::uint64_t cancels_at_start;
  };
  struct Running {
    std::unique_ptr<Transfer> transfer;
    std::promise<HttpResult> promise;
    std::uint64_t cancels_at_start;
  };
  using RunningMap = std::map<CURL*, Running>;

  void run();
  void begin(Pending pending, RunningMap& running);
  void end(RunningMap::iterator it, RunningMap& running, HttpResult result);
  void end_cancelled(RunningMap& running);
  void end_finished(RunningMap& running);
  void end_all(RunningMap& running, const std::string& message);

  std::shared_ptr<const ExtraCa> extra_ca_;
  std::unique_ptr<CookieJar> cookie_jar_;
  CURLM* multi_ = nullptr;
  std::thread worker_;
  std::mutex mutex_;  // guards queue_ and stopping_
  std::deque<Pending> queue_;
  bool stopping_ = false;
};

Result<Ok, HttpError> HttpClient::Impl::start(const HttpClientOptions& options) {
  if (!options.extra_ca_pem.empty()) {
    auto parsed = ExtraCa::parse(options.extra_ca_pem);
    if (!parsed) return fail(parsed.error());
    extra_ca_ = std::move(parsed).value();
  }
  if (options.cookies) {
    cookie_jar_ = CookieJar::make();
    if (cookie_jar_ == nullptr) return fail(HttpError{"cannot create the cookie store"});
  }
  multi_ = curl_multi_init();
  if (multi_ == nullptr) return fail(HttpError{"cannot create the connection pool"});
  watch_for_cancel(multi_);
  try {
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return fail(HttpError{"cannot start the HTTP client's worker thread"});
  }
  return Ok{};
}

HttpClient::Impl::~Impl() {
  if (multi_ == nullptr) return;
  stop_watching_for_cancel(multi_);
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
  }
  curl_multi_cleanup(multi_);
}

std::future<HttpResult> HttpClient::Impl::submit(RequestPlan plan) {
  std::promise<HttpResult> promise;
  std::future<HttpResult> future = promise.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Pending{std::move(plan), std::move(promise), cancel_count()});
  }
  curl_multi_wakeup(multi_);
  return future;
}

void HttpClient::Impl::run() {
  RunningMap running;
  for (;;) {
    std::deque<Pending> incoming;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      incoming.swap(queue_);
      stopping = stopping_;
    }
    if (stopping) {
      for (Pending& pending : incoming) pending.promise.set_value(fail(HttpError{kClosed}));
      end_all(running, kClosed);
      return;
    }
    for (Pending& pending : incoming) begin(std::move(pending), running);
    end_cancelled(running);

    int still_running = 0;
    CURLMcode code = curl_multi_perform(multi_, &still_running);
    if (code != CURLM_OK) {
      end_all(running, std::string("transfer failed: ") + curl_multi_strerror(code));
    }
    end_finished(running);
    curl_multi_poll(multi_, nullptr, 0, kMaxWaitMs, nullptr);
  }
}

void HttpClient::Impl::begin(Pending pending, RunningMap& running) {
  try {
    TransferContext context{cookie_jar_ ? cookie_jar_->share() : nullptr, extra_ca_.get()};
    auto transfer = Transfer::make(pending.plan, context);
    if (!transfer) {
      pending.promise.set_value(fail(transfer.error()));
      return;
    }
    CURL* easy = (*transfer)->easy();
    CURLMcode code = curl_multi_add_handle(multi_, easy);
    if (code != CURLM_OK) {
      pending.promise.set_value(
          fail(HttpError{std::string("cannot start the request: ") + curl_multi_strerror(code)}));
      return;
    }
    running.emplace(easy, Running{std::move(transfer).value(), std::move(pending.promise),
                                  pending.cancels_at_start});
  } catch (const std::bad_alloc&) {
    pending.promise.set_value(fail(HttpError{"out of memory"}));
  }
}

void HttpClient::Impl::end(RunningMap::iterator it, RunningMap& running, HttpResult result) {
  curl_multi_remove_handle(multi_, it->first);
  it->second.promise.set_value(std::move(result));
  running.erase(it);
}

void HttpClient::Impl::end_cancelled(RunningMap& running) {
  std::uint64_t cancels = cancel_count();
  for (auto it = running.begin(); it != running.end();) {
    auto next = std::next(it);
    if (it->second.cancels_at_start < cancels) end(it, running, fail(HttpError{kCancelled}));
    it = next;
  }
}

void HttpClient::Impl::end_finished(RunningMap& running) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message is gone once its handle leaves the multi handle.
    CURL* easy = message->easy_handle;
    CURLcode code = message->data.result;
    auto it = running.find(easy);
    if (it == running.end()) continue;
    HttpResult result = it->second.transfer->result(code);
    end(it, running, std::move(result));
  }
}

void HttpClient::Impl::end_all(RunningMap& running, const std::string& message) {
  while (!running.empty()) end(running.begin(), running, fail(HttpError{message}));
}

Result<HttpClient, HttpError> HttpClient::create(HttpClientOptions options) {
  if (auto ready = init_curl_once(); !ready) return fail(ready.error());
  auto impl = std::make_shared<Impl>();
  if (auto started = impl->start(options); !started) return fail(started.error());
  return HttpClient(std::move(impl));
}

std::future<HttpResult> HttpClient::get(std::string url, QueryPairs query) const {
  if (!query.empty()) {
    url += '?';
    url += form_urlencode(query);
  }
  return impl_->submit(RequestPlan{std::move(url), false, {}});
}

std::future<HttpResult> HttpClient::post_multipart(std::string url,
                                                   std::vector<FormPart> parts) const {
  return impl_->submit(RequestPlan{std::move(url), true, std::move(parts)});
}

}  // namespace base
