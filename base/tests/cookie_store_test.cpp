#include "cookie_store.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// The text with every "%" replaced by the number.
std::string numbered(std::string_view text, int number) {
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out.append(std::to_string(number));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// What the stand-in cannot show: plain http, names deep under a domain,
// and the limits. The clock is the test's.
class CookieStoreTest : public ::testing::Test {
 protected:
  void receive(const std::string& url, const std::string& set_cookie) {
    ++now_;
    store_.receive(set_cookie, cookie_url(url).value());
  }
  std::string header(const std::string& url) {
    ++now_;
    return store_.cookie_header(cookie_url(url).value());
  }

  CookieTime now_ = 1'000'000;
  CookieStore store_{[this] { return now_; }};
};

TEST_F(CookieStoreTest, SecureCookiesGoToHttpsOnly) {
  receive("http://example.com/", "a=1; Secure");
  receive("https://example.com/", "b=2; Secure=aaaa");
  receive("http://example.com/", "c=3");
  EXPECT_EQ(header("http://example.com/"), "c=3");
  EXPECT_EQ(header("https://example.com/"), "a=1; b=2; c=3");
}

TEST_F(CookieStoreTest, ANameOrValueThatNoHeaderLineCanCarryRefusesTheCookie) {
  // The http-state suite's disabled parser cases 0022 and 0023 cut such a
  // value short at the byte; the store takes nothing rather than guess, and
  // no CR or LF can reach a request's headers.
  using namespace std::string_literals;
  receive("http://example.com/", "a=BB\0ZYX"s);
  receive("http://example.com/", "b=BB\rZYX");
  receive("http://example.com/", "c\n=1");
  receive("http://example.com/", "d=1");
  EXPECT_EQ(header("http://example.com/"), "d=1");
}

TEST_F(CookieStoreTest, DomainsMatchWholeLabelsFromTheRight) {
  receive("https://www.a.example.com/", "d=1; Domain=example.com");
  receive("https://www.a.example.com/", "e=2; Domain=a.example.com");
  receive("https://www.a.example.com/", "h=3");
  struct Case {
    std::string url;
    std::string cookie;
  };
  const std::vector<Case> cases = {
      {"https://www.a.example.com/", "d=1; e=2; h=3"},
      {"https://WWW.A.Example.COM/", "d=1; e=2; h=3"},
      {"https://a.example.com/", "d=1; e=2"},
      {"https://b.a.example.com/", "d=1; e=2"},
      {"https://example.com/", "d=1"},
      {"https://x.y.example.com/", "d=1"},
      {"https://badexample.com/", ""},
      {"https://com/", ""},
      {"https://example.com.evil/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(header(c.url), c.cookie) << c.url;
}

TEST_F(CookieStoreTest, ACookieMayHold4096BytesOfNameValueAndAttributes) {
  // Name 1, value v, "Path" and "/" 5: the separators and white space do not count.
  receive("https://example.com/", "n=" + std::string(4090, 'v') + " ; Path = /");
  receive("https://example.com/", "m=" + std::string(4091, 'v') + "; Path=/");
  receive("https://example.com/", "k=" + std::string(4082, 'v') + "; Path=/; Foo=bar123");
  EXPECT_EQ(header("https://example.com/"), "n=" + std::string(4090, 'v'));
}

TEST_F(CookieStoreTest, FiftyADomainTheLongestUnusedGoingFirst) {
  for (int i = 0; i < 50; ++i) {
    receive("https://example.com/", numbered("c%=1; Path=/p%", i));
  }
  receive("https://other.example/", "o=1");
  // c0 is used again, so c1 is now the longest unused.
  EXPECT_EQ(header("https://example.com/p0"), "c0=1");
  receive("https://example.com/", "c50=1; Path=/p50");
  EXPECT_EQ(store_.size(), 51u);
  EXPECT_EQ(header("https://example.com/p0"), "c0=1");
  EXPECT_EQ(header("https://example.com/p1"), "");
  EXPECT_EQ(header("https://example.com/p50"), "c50=1");
  EXPECT_EQ(header("https://other.example/"), "o=1");

  // A host-only cookie and domain cookies of the same domain count together.
  receive("https://example.com/", "d=1; Domain=example.com; Path=/d");
  EXPECT_EQ(store_.size(), 51u);
  EXPECT_EQ(header("https://example.com/p2"), "");
}

TEST_F(CookieStoreTest, ThreeThousandInAllTheLongestUnusedGoingFirst) {
  for (int domain = 0; domain < 60; ++domain) {
    for (int i = 0; i < 50; ++i) {
      receive(numbered("https://d%.example/", domain), numbered("c%=1; Path=/p%", i));
    }
  }
  EXPECT_EQ(store_.size(), 3000u);
  EXPECT_EQ(header("https://d0.example/p0"), "c0=1");
  receive("https://d60.example/", "n=1");
  EXPECT_EQ(store_.size(), 3000u);
  EXPECT_EQ(header("https://d0.example/p0"), "c0=1");
  EXPECT_EQ(header("https://d0.example/p1"), "");
  EXPECT_EQ(header("https://d60.example/"), "n=1");
}

TEST_F(CookieStoreTest, ExpiredCookiesGoBeforeAnyOther) {
  for (int i = 0; i < 49; ++i) receive("https://example.com/", numbered("c%=1", i));
  receive("https://example.com/", "x=1; Max-Age=5");
  now_ += 10;
  // x has expired: the new cookie takes its room, and c0 stays.
  receive("https://example.com/", "n=1");
  EXPECT_EQ(store_.size(), 50u);
  EXPECT_EQ(header("https://example.com/").substr(0, 10), "c0=1; c1=1");
}

}  // namespace
}  // namespace base
