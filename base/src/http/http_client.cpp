/*
 * Passes the requests of each HttpClient to the process's one transfer engine. create() gets the
 * engine, and start() prepares the client's certificates, cookies and connection share before
 * registering it. From then on each call builds a RequestPlan, which submit() queues for the
 * engine's thread, and the result arrives through a future.
 */
#include "base/http_client.h"

#include <memory>
#include <new>
#include <utility>

#include <curl/curl.h>

#include "base/form_encoding.h"
#include "base/ready_future.h"
#include "cancel_state.h"
#include "http_engine.h"

namespace base {
namespace {

// A request that could not be made for want of memory.
std::future<HttpResult> out_of_memory() {
  return ready_future(HttpResult(fail(HttpError{kOutOfMemory})));
}

}  // namespace

// A client is its own connection pool and, when asked for, its own cookie
// store (never libcurl's); the process's one engine runs its requests.
class HttpClient::Impl : public ClientShare {
 public:
  explicit Impl(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}
  ~Impl() {
    // Once the client is registered, its share belongs to the engine: close() waits until the
    // engine's thread has ended this client's transfers and cleaned the share up. A client whose
    // start() failed before that cleans up its own.
    if (added_) {
      engine_->close(this);
    } else if (share != nullptr) {
      curl_share_cleanup(share);
    }
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Result<Ok, HttpError> start(const HttpClientOptions& options) {
    if (!options.extra_ca_pem.empty()) {
      auto parsed = ExtraCa::parse(options.extra_ca_pem);
      if (!parsed) return fail(parsed.error());
      extra_ca = std::move(parsed).value();
    }
    if (options.cookies) cookies = std::make_unique<CookieStore>();
    CURLSH* made = curl_share_init();
    if (made == nullptr) return fail(HttpError{"cannot create the connection pool"});
    // Only the engine's thread uses the share, so it needs no lock functions.
    if (curl_share_setopt(made, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
      // Not yet stored in share, so the destructor would not free it.
      curl_share_cleanup(made);
      return fail(HttpError{"cannot create the connection pool"});
    }
    // Stored before registration, because the engine cleans up the share of every client it knows
    // when it stops.
    share = made;
    if (auto added = engine_->add_client(this); !added) return fail(added.error());
    // Set only after success: close() waits for the engine to mark the client closed, which it
    // never does for one that it does not know.
    added_ = true;
    return Ok{};
  }

  std::future<HttpResult> submit(RequestPlan plan) {
    return engine_->submit(this, std::move(plan), open_cancel_state());
  }

 private:
  // Held, so that the engine outlives every client however late it goes.
  std::shared_ptr<Engine> engine_;
  bool added_ = false;
};

Result<HttpClient, HttpError> HttpClient::create(HttpClientOptions options) {
  auto engine = Engine::get();
  if (!engine) return fail(std::move(engine).error());
  try {
    auto impl = std::make_shared<Impl>(std::move(engine).value());
    if (auto started = impl->start(options); !started) return fail(started.error());
    return HttpClient(std::move(impl));
  } catch (const std::bad_alloc&) {
    return fail(HttpError{kOutOfMemory});
  }
}

std::future<HttpResult> HttpClient::get(std::string url, QueryPairs query) const {
  return get_streamed(std::move(url), std::move(query), nullptr);
}

std::future<HttpResult> HttpClient::get_streamed(std::string url, QueryPairs query,
                                                 std::shared_ptr<BodySink> sink) const {
  // Building the URL and the plan can run out of memory; the caller then learns of it through the
  // future, as with other failed requests.
  try {
    if (!query.empty()) {
      // The '?' is added unconditionally, so a URL that comes with pairs must have no query or
      // fragment of its own. "/a" with q = "x y" becomes "/a?q=x+y".
      url += '?';
      url += form_urlencode(query);
    }
    return impl_->submit(RequestPlan{.url = std::move(url), .sink = std::move(sink)});
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

std::future<HttpResult> HttpClient::get_headers(std::string url) const {
  try {
    // The engine answers such a request as soon as the final headers are in, without waiting for
    // the transfer to end.
    return impl_->submit(RequestPlan{.url = std::move(url), .headers_only = true});
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

std::future<HttpResult> HttpClient::post_multipart(std::string url,
                                                   std::vector<FormPart> parts) const {
  try {
    return impl_->submit(
        RequestPlan{.url = std::move(url), .post = true, .parts = std::move(parts)});
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

}  // namespace base
