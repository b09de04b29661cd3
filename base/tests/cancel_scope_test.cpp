#include "base/cancel_scope.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/http_client.h"
#include "standin/server.h"
#include "standin/silent_peer.h"

namespace base {
namespace {

using namespace std::chrono_literals;

// Bounds for waits that only a fault would reach; no test relies on timing.
constexpr auto kBound = 20s;

HttpClient client_trusting(const standin::Server& server) {
  return HttpClient::create({.extra_ca_pem = server.ca_pem()}).value();
}

// Whether the request ended, without waiting for ever when it did not.
bool ends(std::future<HttpResult>& request) {
  // wait_for leaves the result in the future, so the caller can still take it with get(), which
  // works once.
  return request.wait_for(kBound) == std::future_status::ready;
}

TEST(CancelScopeTest, CancelEndsTheRequestWhereverItIsHeld) {
  standin::Server server;
  // The 60 s delay is longer than kBound, so a request that ends within the bound cannot have
  // ended by being answered.
  server.add_route({.path = "/headers-late", .body = "late", .delay = 60s});
  server.add_route(
      {.path = "/body-held", .body = "held", .close = standin::Route::Close::kHoldBody});
  server.add_route({.path = "/moved", .redirect_to = "/slow"});
  server.add_route({.path = "/moved-held",
                    .body = "moved",
                    .redirect_to = "/slow",
                    .close = standin::Route::Close::kHoldBody});
  server.add_route({.path = "/slow", .body = "late", .delay = 60s});
  // These two peers stop a connection earlier than the server can: one leaves it unaccepted, the
  // other accepts it and never answers the handshake.
  standin::SilentPeer queued(standin::SilentPeer::Mode::kNeverAccept);
  standin::SilentPeer mute(standin::SilentPeer::Mode::kAcceptAndHold);

  struct Case {
    std::string phase;
    std::string url;
    std::function<bool()> held;  // true once the request waits in that phase
  };
  const std::vector<Case> cases = {
      {"connection never accepted", queued.origin() + "/",
       [&] { return queued.wait_for_client(kBound); }},
      {"TLS handshake never answered", mute.origin() + "/",
       [&] { return mute.wait_for_client(kBound); }},
      {"waiting for headers", server.origin() + "/headers-late",
       [&] { return server.wait_for_requests(1, kBound); }},
      {"reading the body", server.origin() + "/body-held",
       [&] { return server.wait_for_held_bodies(1, kBound); }},
      {"after a redirect", server.origin() + "/moved",
       [&] { return server.wait_for_requests(2, kBound); }},
      // The first case's body is still held.
      {"reading a redirect's body", server.origin() + "/moved-held",
       [&] { return server.wait_for_held_bodies(2, kBound); }},
  };
  for (const Case& c : cases) {
    // Sets the request count back to zero, so that one case's wait is not met by the requests of
    // the case before. Held bodies are not reset by it, which is why the last case waits for two.
    server.clear_requests();
    HttpClient client = client_trusting(server);
    // Opened before the request, so that the request falls under it.
    CancelScope scope;
    std::future<HttpResult> request = client.get(c.url);
    // Cancelling before the request has reached its phase would test another phase under this
    // one's name.
    ASSERT_TRUE(c.held()) << c.phase;
    cancel_open_scope();

    ASSERT_TRUE(ends(request)) << c.phase;
    HttpResult result = request.get();
    ASSERT_FALSE(result) << c.phase;
    EXPECT_EQ(result.error().message, "request cancelled") << c.phase;
    EXPECT_TRUE(scope.cancelled());
  }
}

TEST(CancelScopeTest, ACancelledScopeFailsItsLaterRequestsAndOnlyItsOwn) {
  standin::Server server;
  server.add_route({.path = "/quick", .body = "quick"});
  HttpClient client = client_trusting(server);

  // Without an open scope there is nothing to cancel.
  cancel_open_scope();
  {
    CancelScope scope;
    cancel_open_scope();
    // Made after the cancel, still of the cancelled scope: never sent.
    HttpResult refused = client.get(server.origin() + "/quick").get();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "request cancelled");
    EXPECT_TRUE(server.requests().empty());
  }
  // Opened after the cancelled scope has been destroyed; it must start uncancelled, and the same
  // client must work again.
  CancelScope next;
  EXPECT_FALSE(next.cancelled());
  HttpResult answered = client.get(server.origin() + "/quick").get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(answered->body, "quick");
}

TEST(CancelScopeTest, CancelReachesEveryClientOfTheScope) {
  standin::Server server;
  server.add_route({.path = "/slow", .body = "late", .delay = 60s});
  HttpClient first = client_trusting(server);
  HttpClient second = client_trusting(server);
  CancelScope scope;

  std::vector<std::future<HttpResult>> pending;
  pending.push_back(first.get(server.origin() + "/slow"));
  pending.push_back(first.get(server.origin() + "/slow"));
  pending.push_back(second.get(server.origin() + "/slow"));
  // All three requests must have arrived before the cancel. One that came later would be refused
  // at the start instead of being ended on its way.
  ASSERT_TRUE(server.wait_for_requests(pending.size(), kBound));
  cancel_open_scope();

  for (std::future<HttpResult>& request : pending) {
    ASSERT_TRUE(ends(request));
    HttpResult ended = request.get();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, "request cancelled");
  }
}

TEST(CancelScopeTest, AnInnerScopeIsCancelledAloneAndTheOuterOneIsOpenAgainAfterIt) {
  standin::Server server;
  server.add_route({.path = "/quick", .body = "quick"});
  HttpClient client = client_trusting(server);
  CancelScope outer;
  {
    CancelScope inner;
    cancel_open_scope();
    EXPECT_TRUE(inner.cancelled());
    HttpResult refused = client.get(server.origin() + "/quick").get();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "request cancelled");
  }
  EXPECT_FALSE(outer.cancelled());
  HttpResult answered = client.get(server.origin() + "/quick").get();
  ASSERT_TRUE(answered) << answered.error().message;
  // With inner destroyed, the same call now finds outer. The answered request just above shows
  // that the first cancel had not touched it.
  cancel_open_scope();
  EXPECT_TRUE(outer.cancelled());
}

}  // namespace
}  // namespace base
