/*
 * Exercises the server's shutdown and its use from several threads at once. One test destroys the
 * server while a client is waiting on an hour's delay; the other lets four clients add their own
 * routes and fetch them in parallel.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standin/server.h"
#include "test_support/curl_fetch.h"
#include "test_support/wait_until.h"

namespace standin {
namespace {

using test_support::Fetcher;

TEST(LifecycleTest, DestroyingTheServerEndsADelayInProgress) {
  auto server = std::make_unique<Server>();
  ASSERT_EQ(server->start_error(), "");
  server->add_route({.path = "/slow", .delay = std::chrono::hours(1)});
  Fetcher fetcher(server->ca_pem());
  const std::string url = server->origin() + "/slow";
  std::thread client([&fetcher, &url] { fetcher.fetch({.url = url}); });
  // Once the request is recorded the server has it in hand; a reset before that might find no
  // delay to interrupt.
  EXPECT_TRUE(test_support::wait_until([&] { return !server->requests().empty(); }));
  server.reset();  // would wait out the hour if the delay kept going
  client.join();
}

TEST(LifecycleTest, RecordsConcurrentClientsAndTakesRoutesWhileRunning) {
  Server server;
  ASSERT_EQ(server.start_error(), "");
  constexpr int kClients = 4;
  constexpr int kRequests = 10;
  std::vector<std::thread> clients;
  std::vector<int> answered(kClients, 0);
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&server, &answered, i] {
      Fetcher fetcher(server.ca_pem());
      const std::string path = "/client" + std::to_string(i);
      server.add_route({.path = path, .body = path});
      for (int n = 0; n < kRequests; ++n) {
        // Each thread writes only its own element, and the joins come before the read, so the
        // vector needs no lock.
        if (fetcher.fetch({.url = server.origin() + path}).body == path) ++answered[i];
      }
    });
  }
  for (std::thread& client : clients) client.join();

  EXPECT_EQ(answered, std::vector<int>(kClients, kRequests));
  EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kClients * kRequests));
  // Each client keeps one connection for its ten requests: 40 requests, 4 connections.
  EXPECT_EQ(server.accepted_connections(), static_cast<std::size_t>(kClients));
}

}  // namespace
}  // namespace standin
