#include <gtest/gtest.h>

#include "standin/server.h"
#include "test_support/curl_fetch.h"

namespace standin {
namespace {

using test_support::Fetcher;

TEST(ConnectionsTest, CountsAcceptedConnectionsNotRequests) {
  Server server;
  ASSERT_EQ(server.start_error(), "");
  server.add_route({.path = "/", .body = "x"});
  EXPECT_EQ(server.accepted_connections(), 0u);

  {
    Fetcher fetcher(server.ca_pem());
    // More requests than the server library keeps a connection for by default.
    for (int i = 0; i < 7; ++i) {
      ASSERT_EQ(fetcher.fetch({.url = server.origin() + "/"}).code, CURLE_OK);
    }
    // 404 answers and bodies sent by the client keep the connection too.
    ASSERT_EQ(fetcher.fetch({.url = server.origin() + "/none", .body = "b"}).status, 404);
    EXPECT_EQ(server.accepted_connections(), 1u);

    ASSERT_EQ(fetcher.fetch({.url = server.origin() + "/", .headers = {"Connection: close"}}).code,
              CURLE_OK);
    ASSERT_EQ(fetcher.fetch({.url = server.origin() + "/"}).code, CURLE_OK);
    EXPECT_EQ(server.accepted_connections(), 2u);
  }

  Fetcher other(server.ca_pem());
  ASSERT_EQ(other.fetch({.url = server.origin() + "/"}).code, CURLE_OK);
  EXPECT_EQ(server.accepted_connections(), 3u);

  // A connection whose handshake fails was still accepted.
  Fetcher untrusting(Server().ca_pem());
  EXPECT_NE(untrusting.fetch({.url = server.origin() + "/"}).code, CURLE_OK);
  EXPECT_EQ(server.accepted_connections(), 4u);
}

}  // namespace
}  // namespace standin
