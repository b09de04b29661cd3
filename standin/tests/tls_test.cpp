/*
 * Checks the server's certificate from the side of a client that verifies it: which host names are
 * accepted, what happens after expiry, and that one server's CA does not vouch for another. A
 * server is started for each case with its own options, and the client trusts just the CA it is
 * handed.
 */
#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include <optional>
#include <string>
#include <vector>

#include "standin/server.h"
#include "test_support/curl_fetch.h"

namespace standin {
namespace {

using test_support::Fetched;
using test_support::Fetcher;

TEST(TlsTest, AVerifyingClientAcceptsOnlyTheNamesAndValidityOfTheCertificate) {
  struct Case {
    std::string label;
    ServerOptions options;
    std::string host;  // what the client asks for; resolved to 127.0.0.1
    CURLcode code;
    std::optional<long> verify_result;  // unset: whatever the client makes of the name
  };
  const std::vector<Case> cases = {
      {"localhost", {}, "localhost", CURLE_OK, X509_V_OK},
      {"loopback address", {}, "127.0.0.1", CURLE_OK, X509_V_OK},
      {"other name", {.cert_host = "planner.invalid"}, "planner.invalid", CURLE_OK, X509_V_OK},
      {"other name asked as localhost",
       {.cert_host = "planner.invalid"},
       "localhost",
       CURLE_PEER_FAILED_VERIFICATION,
       std::nullopt},
      {"other name asked by address",
       {.cert_host = "planner.invalid"},
       "127.0.0.1",
       CURLE_PEER_FAILED_VERIFICATION,
       std::nullopt},
      {"expired",
       {.expired = true},
       "localhost",
       CURLE_PEER_FAILED_VERIFICATION,
       X509_V_ERR_CERT_HAS_EXPIRED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Server server(c.options);
    ASSERT_EQ(server.start_error(), "");
    server.add_route({.path = "/", .body = "hello"});
    const std::string port = std::to_string(server.port());
    Fetcher fetcher(server.ca_pem());
    // The resolve entry has libcurl's form host:port:address, so the name needs no DNS lookup, yet
    // it is still the name checked against the certificate.
    const Fetched fetched = fetcher.fetch({.url = "https://" + c.host + ":" + port + "/",
                                           .resolve = c.host + ":" + port + ":127.0.0.1"});
    EXPECT_EQ(fetched.code, c.code) << curl_easy_strerror(fetched.code);
    if (c.verify_result) {
      EXPECT_EQ(fetched.verify_result, *c.verify_result);
    }
    // A failed handshake ends the transfer before any HTTP is exchanged, hence the empty body.
    EXPECT_EQ(fetched.body, c.code == CURLE_OK ? "hello" : "");
  }
}

TEST(TlsTest, EachServerHasItsOwnCa) {
  Server first;
  Server second;
  ASSERT_EQ(first.start_error(), "");
  ASSERT_EQ(second.start_error(), "");
  EXPECT_TRUE(first.ca_pem().starts_with("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_TRUE(first.ca_pem().ends_with("-----END CERTIFICATE-----\n"));
  EXPECT_NE(first.ca_pem(), second.ca_pem());
  EXPECT_NE(first.port(), second.port());
  EXPECT_EQ(first.origin(), "https://localhost:" + std::to_string(first.port()));

  Fetcher trusting_second(second.ca_pem());
  const Fetched fetched = trusting_second.fetch({.url = first.origin() + "/"});
  EXPECT_EQ(fetched.code, CURLE_PEER_FAILED_VERIFICATION);
  // The client gave up during the handshake, so no request was ever sent to be recorded.
  EXPECT_TRUE(first.requests().empty());
}

}  // namespace
}  // namespace standin
