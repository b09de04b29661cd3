/*
 * Checks how the server picks a route and what it then sends: status, headers, body, redirect or
 * delayed answer. Each test fills the fixture's route list, fetches over libcurl, and compares the
 * status, the body and the raw header lines. Order matters in the setup, because among the routes
 * that fit a request the one added last answers. Requests that fit none get an empty 404.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/server.h"
#include "test_support/curl_fetch.h"

namespace standin {
namespace {

using test_support::Fetched;
using test_support::Fetcher;
using test_support::FetchRequest;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

class RoutesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.start_error(), ""); }

  Server server_;
  // Its initializer reads the certificate of server_, which therefore has to be declared first.
  Fetcher fetcher_{server_.ca_pem()};
};

TEST_F(RoutesTest, MatchesMethodPathAndQueryWithTheLastRouteWinning) {
  server_.add_route({.path = "/a", .body = "any query"});
  server_.add_route({.path = "/a", .query = "x=1", .body = "x is 1"});
  server_.add_route({.method = "POST", .path = "/a", .body = "posted"});
  server_.add_route({.path = "/b", .body = "first"});
  server_.add_route({.path = "/b", .status = 201, .body = "second"});

  struct Case {
    std::string method;
    std::string target;
    long status;
    std::string body;
  };
  // A route's query is compared as a whole: "x=1&y=2" is not "x=1" and falls back to the route
  // without a query, which takes any. The POST route sets no query either, so it answers "/a?x=1"
  // for that method. Paths must be equal to the letter, so a trailing slash or a capital makes a
  // 404.
  const std::vector<Case> cases = {
      {"GET", "/a", 200, "any query"},
      {"GET", "/a?x=1", 200, "x is 1"},
      {"GET", "/a?x=2", 200, "any query"},
      {"GET", "/a?x=1&y=2", 200, "any query"},
      {"POST", "/a?x=1", 200, "posted"},
      {"PUT", "/a", 404, ""},
      {"GET", "/b", 201, "second"},
      {"GET", "/b/", 404, ""},
      {"GET", "/B", 404, ""},
      {"GET", "/", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    FetchRequest request{.url = server_.origin() + c.target, .method = c.method};
    // The content is arbitrary: only method, path and query choose the route.
    if (c.method != "GET") request.body = "x";
    const Fetched fetched = fetcher_.fetch(request);
    ASSERT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_EQ(fetched.body, c.body);
  }
}

// The server must add no type of its own, or a client's handling of an untyped answer could not be
// tested.
TEST_F(RoutesTest, SendsTheRouteHeadersAndLeavesContentTypeToTheRoute) {
  server_.add_route({.path = "/typed",
                     .status = 203,
                     .headers = {{"Content-Type", "text/xml; charset=iso-8859-1"},
                                 {"Set-Cookie", "a=1; Path=/"},
                                 {"Set-Cookie", "b=2; Path=/"}},
                     .body = "<x>\xE5</x>"});
  server_.add_route({.path = "/untyped", .body = "plain bytes"});
  server_.add_route({.path = "/empty", .status = 204});

  const Fetched typed = fetcher_.fetch(
      {.url = server_.origin() + "/typed", .headers = {"Accept-Encoding: gzip, br"}});
  ASSERT_EQ(typed.code, CURLE_OK);
  EXPECT_EQ(typed.status, 203);
  // Sent as scripted, not compressed although the client accepts it.
  EXPECT_EQ(typed.body, "<x>\xE5</x>");
  EXPECT_THAT(typed.header_lines, Contains("Content-Type: text/xml; charset=iso-8859-1"));
  // Counts bytes: 3 for "<x>", 1 for \xE5 and 4 for "</x>" make 8.
  EXPECT_THAT(typed.header_lines, Contains("Content-Length: 8"));
  // Repeated headers go out as separate lines; joining cookies with a comma would change their
  // meaning.
  EXPECT_THAT(typed.header_lines, Contains("Set-Cookie: a=1; Path=/"));
  EXPECT_THAT(typed.header_lines, Contains("Set-Cookie: b=2; Path=/"));
  EXPECT_THAT(typed.header_lines, Not(Contains(StartsWith("Content-Encoding:"))));

  const Fetched untyped = fetcher_.fetch({.url = server_.origin() + "/untyped"});
  ASSERT_EQ(untyped.code, CURLE_OK);
  EXPECT_EQ(untyped.body, "plain bytes");
  EXPECT_THAT(untyped.header_lines, Not(Contains(StartsWith("Content-Type:"))));

  const Fetched empty = fetcher_.fetch({.url = server_.origin() + "/empty"});
  ASSERT_EQ(empty.code, CURLE_OK);
  EXPECT_EQ(empty.status, 204);
  EXPECT_EQ(empty.body, "");
  EXPECT_THAT(empty.header_lines, Not(Contains(StartsWith("Content-Type:"))));
}

TEST_F(RoutesTest, UnmatchedRequestsGet404WithAnEmptyBody) {
  const Fetched fetched = fetcher_.fetch({.url = server_.origin() + "/nothing/here?q=1"});
  ASSERT_EQ(fetched.code, CURLE_OK);
  EXPECT_EQ(fetched.status, 404);
  EXPECT_EQ(fetched.body, "");
  // The explicit zero length tells the client that the answer is complete without waiting for a
  // close.
  EXPECT_THAT(fetched.header_lines, Contains("Content-Length: 0"));
}

TEST_F(RoutesTest, ClearedRoutesNoLongerAnswer) {
  server_.add_route({.path = "/a", .body = "a"});
  server_.clear_routes();
  EXPECT_EQ(fetcher_.fetch({.url = server_.origin() + "/a"}).status, 404);
  // Clearing removes the routes but not the ability to add more, the same path included.
  server_.add_route({.path = "/a", .body = "again"});
  EXPECT_EQ(fetcher_.fetch({.url = server_.origin() + "/a"}).body, "again");
}

TEST_F(RoutesTest, RedirectsWith302UnlessTheRouteGivesA3xxStatus) {
  server_.add_route({.path = "/moved", .redirect_to = "/target?n=1"});
  server_.add_route({.path = "/gone", .status = 301, .redirect_to = "/target?n=2"});
  server_.add_route({.path = "/odd", .status = 200, .redirect_to = "/target?n=3"});
  server_.add_route({.path = "/target", .body = "arrived"});

  struct Case {
    std::string path;
    long status;
    std::string location;
  };
  // "/moved" sets no status and "/odd" sets 200; both become 302, while the 301 of "/gone" is
  // kept.
  const std::vector<Case> cases = {
      {"/moved", 302, "/target?n=1"}, {"/gone", 301, "/target?n=2"}, {"/odd", 302, "/target?n=3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Redirects are not followed here, so the redirect answer itself can be examined.
    const Fetched fetched = fetcher_.fetch({.url = server_.origin() + c.path});
    ASSERT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.status, c.status);
    // The target is sent as the route gives it, as a relative reference without scheme or host.
    EXPECT_THAT(fetched.header_lines, Contains("Location: " + c.location));
  }

  // Drops the three fetches above, so that only the two hops of the followed redirect are counted.
  server_.clear_requests();
  const Fetched followed =
      fetcher_.fetch({.url = server_.origin() + "/moved", .follow_redirects = true});
  ASSERT_EQ(followed.code, CURLE_OK);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "arrived");
  const std::vector<RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/moved");
  EXPECT_EQ(requests[1].path, "/target");
  // The query in the redirect target arrives as the query of the second request.
  EXPECT_EQ(requests[1].raw_query, "n=1");
}

// Only completeness is checked; the elapsed time is not measured, so a slow machine cannot fail
// the test.
TEST_F(RoutesTest, ADelayedAnswerArrivesWhole) {
  server_.add_route({.path = "/slow", .body = "late", .delay = std::chrono::milliseconds(100)});
  const Fetched fetched = fetcher_.fetch({.url = server_.origin() + "/slow"});
  ASSERT_EQ(fetched.code, CURLE_OK);
  EXPECT_EQ(fetched.body, "late");
}

}  // namespace
}  // namespace standin
