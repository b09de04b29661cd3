// The engine's thread failing an allocation: one request fails, the thread
// and the process go on. A program of its own, as it replaces the global
// operator new.
#include <string>

#include <gtest/gtest.h>

#include "base/http_client.h"
#include "http_engine.h"
#include "standin/server.h"
#include "test_support/failing_allocation.h"

namespace base {
namespace {

// The nth allocation of the engine's thread fails during `first` (a request
// on a new client made with `options`), for every n until two runs in a row
// fail none: each fails that request at most, and the client's next request
// (`/second` of the server, answering "two") works. Returns how many of the
// first requests failed.
template <class First>
int sweep(const standin::Server& server, const HttpClientOptions& options, First first) {
  EXPECT_TRUE(HttpClient::create(options));
  test_support::fail_allocations_of(Engine::get().value()->thread_id());
  int failed_requests = 0;
  int clean_runs_in_a_row = 0;
  for (long n = 1; clean_runs_in_a_row < 2 && n < 5000; ++n) {
    const long failures_before = test_support::failed_allocations();
    auto client = HttpClient::create(options);
    EXPECT_TRUE(client) << "n = " << n;
    if (!client) break;
    test_support::fail_nth_allocation(n);
    const HttpResult answer = first(*client, n);
    test_support::fail_nth_allocation(0);
    const bool failed_one = test_support::failed_allocations() > failures_before;
    if (!answer) ++failed_requests;
    EXPECT_TRUE(answer || failed_one) << "n = " << n << ": " << answer.error().message;

    const HttpResult second = client->get(server.origin() + "/second").get();
    EXPECT_TRUE(second) << "n = " << n << ": " << second.error().message;
    if (!second) break;
    EXPECT_EQ(second->body, "two");
    clean_runs_in_a_row = failed_one ? 0 : clean_runs_in_a_row + 1;
  }
  return failed_requests;
}

TEST(EngineAllocationFailureTest, EachFailedAllocationFailsOneRequestOnly) {
  standin::Server server;
  server.add_route(
      {.path = "/first", .headers = {{"Content-Type", "text/xml; charset=utf-8"}}, .body = "one"});
  server.add_route({.path = "/second", .body = "two"});
  // Requests of both kinds, until both are past their last allocation.
  const int failed =
      sweep(server, {.extra_ca_pem = server.ca_pem()}, [&](const HttpClient& client, long n) {
        return n % 2 == 0 ? client.get(server.origin() + "/first").get()
                          : client.get_headers(server.origin() + "/first").get();
      });
  EXPECT_GT(failed, 0);
}

TEST(EngineAllocationFailureTest, AFailedAllocationOnARedirectOrACookieFailsItsRequestOnly) {
  standin::Server server;
  server.add_route({.path = "/moved",
                    .headers = {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; Max-Age=60"}},
                    .body = "moved",
                    .redirect_to = "/here"});
  server.add_route({.path = "/here", .body = "here"});
  server.add_route({.path = "/second", .body = "two"});
  const int failed = sweep(server, {.cookies = true, .extra_ca_pem = server.ca_pem()},
                           [&](const HttpClient& client, long n) {
                             HttpResult answer = client.get(server.origin() + "/moved").get();
                             if (answer) {
                               EXPECT_EQ(answer->body, "here") << "n = " << n;
                             }
                             return answer;
                           });
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace base
