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

TEST(EngineAllocationFailureTest, EachFailedAllocationFailsOneRequestOnly) {
  standin::Server server;
  server.add_route(
      {.path = "/first", .headers = {{"Content-Type", "text/xml; charset=utf-8"}}, .body = "one"});
  server.add_route({.path = "/second", .body = "two"});
  const HttpClientOptions options{.extra_ca_pem = server.ca_pem()};
  ASSERT_TRUE(HttpClient::create(options));
  test_support::fail_allocations_of(Engine::get().value()->thread_id());

  // The nth allocation of the engine's thread fails, for every n until
  // requests of both kinds are past their last.
  int failed_requests = 0;
  int clean_runs_in_a_row = 0;
  for (long n = 1; clean_runs_in_a_row < 2 && n < 5000; ++n) {
    const long failures_before = test_support::failed_allocations();
    auto client = HttpClient::create(options);
    ASSERT_TRUE(client) << "n = " << n;
    test_support::fail_nth_allocation(n);
    const HttpResult first = n % 2 == 0 ? client->get(server.origin() + "/first").get()
                                        : client->get_headers(server.origin() + "/first").get();
    test_support::fail_nth_allocation(0);
    const bool failed_one = test_support::failed_allocations() > failures_before;
    if (!first) ++failed_requests;
    EXPECT_TRUE(first || failed_one) << "n = " << n << ": " << first.error().message;

    const HttpResult second = client->get(server.origin() + "/second").get();
    ASSERT_TRUE(second) << "n = " << n << ": " << second.error().message;
    EXPECT_EQ(second->body, "two");
    // Past the last allocation of a request of either kind.
    clean_runs_in_a_row = failed_one ? 0 : clean_runs_in_a_row + 1;
  }
  EXPECT_GT(failed_requests, 0);
}

TEST(EngineAllocationFailureTest, AFailedAllocationOnARedirectOrACookieFailsItsRequestOnly) {
  standin::Server server;
  server.add_route({.path = "/moved",
                    .headers = {{"Set-Cookie", "a=1; Path=/"}, {"Set-Cookie", "b=2; Max-Age=60"}},
                    .body = "moved",
                    .redirect_to = "/here"});
  server.add_route({.path = "/here", .body = "here"});
  server.add_route({.path = "/second", .body = "two"});
  const HttpClientOptions options{.cookies = true, .extra_ca_pem = server.ca_pem()};
  ASSERT_TRUE(HttpClient::create(options));
  test_support::fail_allocations_of(Engine::get().value()->thread_id());

  int failed_requests = 0;
  int clean_runs_in_a_row = 0;
  for (long n = 1; clean_runs_in_a_row < 2 && n < 5000; ++n) {
    const long failures_before = test_support::failed_allocations();
    auto client = HttpClient::create(options);
    ASSERT_TRUE(client) << "n = " << n;
    test_support::fail_nth_allocation(n);
    const HttpResult first = client->get(server.origin() + "/moved").get();
    test_support::fail_nth_allocation(0);
    const bool failed_one = test_support::failed_allocations() > failures_before;
    if (!first) ++failed_requests;
    EXPECT_TRUE(first || failed_one) << "n = " << n << ": " << first.error().message;
    if (first) {
      EXPECT_EQ(first->body, "here") << "n = " << n;
    }

    const HttpResult second = client->get(server.origin() + "/second").get();
    ASSERT_TRUE(second) << "n = " << n << ": " << second.error().message;
    EXPECT_EQ(second->body, "two");
    clean_runs_in_a_row = failed_one ? 0 : clean_runs_in_a_row + 1;
  }
  EXPECT_GT(failed_requests, 0);
}

}  // namespace
}  // namespace base
