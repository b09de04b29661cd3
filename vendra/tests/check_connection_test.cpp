#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixtures.h"
#include "standin/server.h"
#include "vendra/planner_client.h"

namespace vendra {
namespace {

using testing::client_for;
using testing::kBasePath;

TEST(CheckConnection, OnlyTheFinalStatusCounts) {
  standin::Server server;
  ASSERT_EQ(server.start_error(), "");
  const auto client = client_for(server);
  // The rows take both ends of the 2xx and 5xx ranges. The 301 route has no redirect target, so
  // that status is itself the final one.
  const struct {
    int status;
    std::optional<std::string> message;
  } cases[] = {
      {200, std::nullopt},        {204, std::nullopt},        {299, std::nullopt},
      {301, "unspecified error"}, {404, "unspecified error"}, {418, "unspecified error"},
      {500, "server error!"},     {503, "server error!"},     {599, "server error!"},
  };
  for (const auto& c : cases) {
    // Requests are cleared as well as routes, because each round expects exactly one recorded
    // request.
    server.clear_routes();
    server.clear_requests();
    server.add_route({.path = kBasePath, .status = c.status});
    EXPECT_EQ(client.check_connection().get(), c.message) << c.status;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kBasePath);
    EXPECT_EQ(requests[0].raw_query, "");
  }
}

TEST(CheckConnection, RedirectCountsByTheAnswerItLeadsTo) {
  standin::Server server;
  const auto client = client_for(server);
  server.add_route({.path = kBasePath, .redirect_to = server.origin() + "/up"});
  server.add_route({.path = "/up", .status = 200});
  EXPECT_EQ(client.check_connection().get(), std::nullopt);

  // Adding the same path again has to take over from the 200 answer for the next expectation to
  // hold.
  server.add_route({.path = "/up", .status = 503});
  EXPECT_EQ(client.check_connection().get(), "server error!");
}

TEST(CheckConnection, ABodyCutShortDoesNotHideTheStatus) {
  standin::Server server;
  const auto client = client_for(server);
  // The status arrives ahead of the body, so a body that breaks off halfway still leaves a status
  // to judge by.
  for (const auto& [status, message] :
       {std::pair<int, std::optional<std::string>>{200, std::nullopt}, {503, "server error!"}}) {
    server.add_route({.path = kBasePath,
                      .status = status,
                      .body = "<html>a page cut in half</html>",
                      .close = standin::Route::Close::kAfterHalfBody});
    EXPECT_EQ(client.check_connection().get(), message) << status;
  }
  // Here the connection closes before any status is sent, which leaves nothing to judge by.
  server.add_route({.path = kBasePath, .close = standin::Route::Close::kBeforeAnswer});
  EXPECT_EQ(client.check_connection().get(), "unspecified error");
}

TEST(CheckConnection, NoAnswerIsAnUnspecifiedError) {
  std::string closed_origin;
  {
    // The scope ends this server before its origin is used, so the client is pointed at a port
    // that has been given up.
    standin::Server gone;
    closed_origin = gone.origin();
  }
  auto closed = PlannerClient::create({.base_url = closed_origin + kBasePath});
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->check_connection().get(), "unspecified error");

  // Without the stand-in's CA its certificate is not trusted.
  standin::Server server;
  server.add_route({.path = kBasePath, .status = 200});
  // Created directly because client_for would pass the server's certificate along.
  auto untrusting = PlannerClient::create({.base_url = server.origin() + kBasePath});
  ASSERT_TRUE(untrusting);
  EXPECT_EQ(untrusting->check_connection().get(), "unspecified error");
}

}  // namespace
}  // namespace vendra
