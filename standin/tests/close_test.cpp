/*
 * Checks what a libcurl client sees when a route closes the connection early, and that the server
 * keeps serving afterwards. One test runs a table of cut points over a ten-byte body, the other
 * cuts after a large upload. The expectations pair libcurl's result code with whatever arrived
 * before the cut.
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
using ::testing::Contains;

class CloseTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running against a server that did not start.
  void SetUp() override { ASSERT_EQ(server_.start_error(), ""); }

  Server server_;
};

TEST_F(CloseTest, ClosesTheConnectionWhereTheRouteSays) {
  const std::string body = "0123456789";
  struct Case {
    Route::Close close;
    CURLcode code;
    long status;
    std::string received;
  };
  // The headers announce all 10 bytes even when fewer follow, so libcurl reports a partial file;
  // half the body is "01234".
  const std::vector<Case> cases = {
      {Route::Close::kNo, CURLE_OK, 200, body},
      {Route::Close::kBeforeAnswer, CURLE_GOT_NOTHING, 0, ""},
      {Route::Close::kAfterHeaders, CURLE_PARTIAL_FILE, 200, ""},
      {Route::Close::kAfterHalfBody, CURLE_PARTIAL_FILE, 200, "01234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.close));
    // The cases share one server, so both lists are emptied for the count of one request to hold
    // in each.
    server_.clear_routes();
    server_.clear_requests();
    server_.add_route({.path = "/cut", .body = body, .close = c.close});
    // A fresh client each time: on a reused connection libcurl would retry a
    // request that got no answer.
    Fetcher fetcher(server_.ca_pem());
    const Fetched fetched = fetcher.fetch({.url = server_.origin() + "/cut"});
    EXPECT_EQ(fetched.code, c.code) << curl_easy_strerror(fetched.code);
    EXPECT_EQ(fetched.status, c.status);
    EXPECT_EQ(fetched.body, c.received);
    if (c.status != 0) {
      EXPECT_THAT(fetched.header_lines, Contains("Content-Length: 10"));
    } else {
      EXPECT_TRUE(fetched.header_lines.empty());
    }
    EXPECT_EQ(server_.requests().size(), 1u);
  }
}

TEST_F(CloseTest, ClosesAfterReadingAPostedBody) {
  server_.add_route({.method = "POST", .path = "/cut", .close = Route::Close::kBeforeAnswer});
  server_.add_route({.path = "/after", .body = "still here"});
  Fetcher fetcher(server_.ca_pem());
  const std::string sent(100000, 'x');
  EXPECT_NE(fetcher.fetch({.url = server_.origin() + "/cut", .body = sent}).code, CURLE_OK);
  const std::vector<RecordedRequest> requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  // All 100000 bytes must have been read before the close, or the recorded body would be shorter.
  EXPECT_EQ(requests.front().body, sent);

  // The server goes on serving, the same client included.
  const Fetched after = fetcher.fetch({.url = server_.origin() + "/after"});
  ASSERT_EQ(after.code, CURLE_OK);
  EXPECT_EQ(after.body, "still here");
}

}  // namespace
}  // namespace standin
