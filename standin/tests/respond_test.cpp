/*
 * Covers routes whose answer is computed by a function from the recorded request, alone and mixed
 * with routes that have a fixed body. Most tests use one responder that writes what it was given
 * into the answer, so comparing the body shows what the function saw. The last test destroys the
 * server during a delay that the function itself asked for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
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

using test_support::Fetched;
using test_support::Fetcher;
using ::testing::Contains;

// Everything a responder saw, in one line.
Answer echo(const RecordedRequest& request) {
  std::string seen = request.method + " " + request.path;
  for (const auto& [name, value] : request.query) seen += " " + name + "=" + value;
  if (!request.cookie.empty()) seen += " cookie:" + request.cookie;
  for (const Part& part : request.parts) seen += " part:" + part.name + "=" + part.content;
  // Status 201 differs from the 200 of a route that sets none, so a test can tell which kind of
  // route answered.
  return {.status = 201, .headers = {{"Content-Type", "text/plain"}}, .body = seen};
}

class RespondTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.start_error(), ""); }

  Server server_;
  // Built from the server's certificate, so it must stay below server_.
  Fetcher fetcher_{server_.ca_pem()};
};

TEST_F(RespondTest, AResponderAnswersFromTheRecordedRequest) {
  server_.add_route({.path = "/echo", .respond = echo});
  server_.add_route({.method = "POST", .path = "/echo", .respond = echo});

  // The function gets decoded pairs: "b=x+y%26z" reaches it as "x y&z".
  const Fetched got = fetcher_.fetch(
      {.url = server_.origin() + "/echo?a=1&b=x+y%26z", .headers = {"Cookie: session=abc"}});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 201);
  EXPECT_EQ(got.body, "GET /echo a=1 b=x y&z cookie:session=abc");
  EXPECT_THAT(got.header_lines, Contains("Content-Type: text/plain"));

  const Fetched posted = fetcher_.fetch(
      {.url = server_.origin() + "/echo", .parts = {{"first", "1"}, {"second", "two words"}}});
  ASSERT_EQ(posted.code, CURLE_OK);
  EXPECT_EQ(posted.body, "POST /echo part:first=1 part:second=two words");
  // The request is recorded as well.
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(RespondTest, PrefixRoutesMatchEveryPathBelowThemAndTheLastRouteStillWins) {
  server_.add_route({.path = "/api/", .path_prefix = true, .respond = echo});
  server_.add_route({.path = "/api/fixed", .body = "scripted"});

  struct Case {
    std::string target;
    long status;
    std::string body;
  };
  // A prefix matches from the start of the path and includes its final slash, so neither "/api"
  // nor "/other/api/" fits. "/api/fixed" fits both routes, and the one added later answers.
  const std::vector<Case> cases = {
      {"/api/", 201, "GET /api/"},
      {"/api/journeys/4711/2/availableseats", 201, "GET /api/journeys/4711/2/availableseats"},
      {"/api/fixed", 200, "scripted"},
      {"/api", 404, ""},
      {"/other/api/", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Fetched fetched = fetcher_.fetch({.url = server_.origin() + c.target});
    ASSERT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_EQ(fetched.body, c.body);
  }

  // A scripted route added after the responder takes over from it.
  server_.add_route({.path = "/api/", .body = "later", .path_prefix = true});
  // Until now this path would have got the echo.
  EXPECT_EQ(fetcher_.fetch({.url = server_.origin() + "/api/x"}).body, "later");
}

// Here the delay arrives with the returned Answer and not with the route, so it is known only
// after the function has run; destruction must cut it short all the same.
TEST(RespondLifecycleTest, DestroyingTheServerEndsAResponderDelay) {
  auto server = std::make_unique<Server>();
  ASSERT_EQ(server->start_error(), "");
  server->add_route({.path = "/slow", .respond = [](const RecordedRequest&) {
                       return Answer{.body = "late", .delay = std::chrono::hours(1)};
                     }});
  Fetcher fetcher(server->ca_pem());
  const std::string url = server->origin() + "/slow";
  std::thread client([&fetcher, &url] { fetcher.fetch({.url = url}); });
  // Makes sure the request has reached the server before it is destroyed.
  EXPECT_TRUE(test_support::wait_until([&] { return !server->requests().empty(); }));
  server.reset();  // would wait out the hour if the delay kept going
  client.join();
}

}  // namespace
}  // namespace standin
