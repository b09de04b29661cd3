/*
 * Plays scripted exchanges between an HttpClient with a cookie store and local servers, and
 * compares the Cookie header each server received with the expected one. A Case is a list of
 * Steps; run gives each Case a fresh client, so cookies pass from step to step but not from case
 * to case. The first letter of a step's URL picks the server and the origin through the fixture's
 * map. The cookie clock is set by hand, outside the client, and TearDown gives it back. Two tests
 * work without run: one follows a redirect chain across hosts, the other uses a client that has no
 * store.
 */
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/http_client.h"
#include "cookie_clock.h"
#include "cookie_date.h"
#include "standin/server.h"

namespace base {
namespace {

// The cookie rules as a client keeps them, against the stand-in: each step
// is one request, the Cookie header it must carry and the Set-Cookie headers
// its answer gives. Besides localhost and 127.0.0.1, two servers answer for
// a.vendra.localhost and vendra.localhost (libcurl takes every name under
// localhost to loopback), so that a Domain can name a parent of the host.

// 1 January 2026, 00:00:00 UTC: steps set the clock as seconds after it.
const CookieTime kNow = civil_to_cookie_time(2026, 1, 1, 0, 0, 0);

// The cookie is checked on this step's own request, while set_cookies travel in its answer and can
// show from the next step on. The clock counts from kNow, not from the step before, so a step that
// leaves it out goes back to kNow.
struct Step {
  std::string url;  // "L", "I", "A" or "V" for the host, then the path
  // Compared as a whole string, so the order of the cookies counts too; an empty string means that
  // none may be sent.
  std::string cookie;
  std::vector<std::string> set_cookies{};
  CookieTime clock = 0;
};

struct Case {
  std::string what;
  std::vector<Step> steps;
};

class CookieRulesTest : public ::testing::Test {
 protected:
  // Each of these two servers gets a certificate for its own name, since the client checks the
  // name in the URL against it.
  CookieRulesTest()
      : a_({.cert_host = "a.vendra.localhost"}), v_({.cert_host = "vendra.localhost"}) {}

  void SetUp() override {
    // The joined text is empty only if all three servers started. A fatal failure here keeps the
    // test body from running.
    ASSERT_EQ(main_.start_error() + a_.start_error() + v_.start_error(), "");
    hosts_ = {{'L', {&main_, main_.origin()}},
              {'I', {&main_, "https://127.0.0.1:" + std::to_string(main_.port())}},
              {'A', {&a_, "https://a.vendra.localhost:" + std::to_string(a_.port())}},
              {'V', {&v_, "https://vendra.localhost:" + std::to_string(v_.port())}}};
  }
  // The clock is set through a free function and would outlast the fixture, so later tests would
  // otherwise run at the time of the last step.
  void TearDown() override { set_cookie_clock_for_tests(std::nullopt); }

  // PEM certificates can be put one after another to form one bundle, so a single client, with a
  // single store, reaches all three servers. The tests of Domain need that: what A sets, V must
  // get from the same store.
  HttpClient make_client() const {
    return HttpClient::create(
               {.cookies = true, .extra_ca_pem = main_.ca_pem() + a_.ca_pem() + v_.ca_pem()})
        .value();
  }

  // "A/seed" becomes the origin of a.vendra.localhost followed by "/seed". The string must not be
  // empty, and at() throws on an unknown letter, so a slip in a table fails instead of adding an
  // empty entry.
  std::string url(const std::string& where) const {
    return hosts_.at(where.front()).second + where.substr(1);
  }
  standin::Server& server(const std::string& where) { return *hosts_.at(where.front()).first; }

  // Empties all three servers, not just the one used next: an old route must not repeat its
  // Set-Cookie headers, and the request count must start from zero.
  void clear() {
    for (standin::Server* server : {&main_, &a_, &v_}) {
      server->clear_routes();
      server->clear_requests();
    }
  }

  void run(const Case& c) {
    set_cookie_clock_for_tests(kNow);
    const HttpClient client = make_client();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      clear();
      // With path_prefix this one route answers every path, so a step may name any URL without a
      // route of its own.
      standin::Route route{.path = "/", .path_prefix = true};
      for (const std::string& set_cookie : step.set_cookies) {
        // One header for each cookie, in the order of the table. That order matters, because
        // cookies with equally long paths are later sent in the order in which they were made.
        route.headers.emplace_back("Set-Cookie", set_cookie);
      }
      server(step.url).add_route(route);
      // Set before the request, so that choosing the cookies to send and storing those of the
      // answer happen at the same known time. A cookie with Max-Age=10 stored at clock 5 is sent
      // at 14 and gone at 15.
      set_cookie_clock_for_tests(kNow + step.clock);
      const HttpResult answer = client.get(url(step.url)).get();
      ASSERT_TRUE(answer) << c.what << ", step " << i << ": " << answer.error().message;
      const auto requests = server(step.url).requests();
      // Exactly one request, or requests[0] might not exist or not be the one meant. A failed
      // ASSERT leaves run at this step; the loop in the test still goes on with the next case.
      ASSERT_EQ(requests.size(), 1u) << c.what << ", step " << i;
      EXPECT_EQ(requests[0].cookie, step.cookie) << c.what << ", step " << i << ": " << step.url;
    }
  }

  standin::Server main_;
  standin::Server a_;
  standin::Server v_;
  std::map<char, std::pair<standin::Server*, std::string>> hosts_;
};

TEST_F(CookieRulesTest, SetCookieOnOneAnswerTheCookieHeaderOnTheNext) {
  // The moment of expiry counts as expired: Expires at 00:00:10 is sent at clock 9 and not at 10.
  // Steps at clock 1'000'000'000 show cookies that no date ends. For the order, take /x/y with n=1
  // on /x and n=2 and m=3 on /x/: the longer path goes first and equal lengths keep the order
  // made, giving "n=2; m=3; n=1". In the Max-Age row, "1x" is no number, so the past Expires
  // counts and a=1 is dropped, while "+5" is ignored and leaves b=2 a cookie of the session.
  const std::vector<Case> cases = {
      // Name and value (section 5.2).
      {"white space around the name and the value is not theirs",
       {{"L/", "", {" \ta \t= \tb c\t ", "\tt\t=\tv\t;\tPath=/"}}, {"L/x", "a=b c; t=v"}}},
      {"no \"=\" or no name: nothing is stored",
       {{"L/", "", {"novalue", "=v", " \t=v; Path=/"}}, {"L/", ""}}},
      {"an empty value, an \"=\" or quotes in the value",
       {{"L/", "", {"a=", "b=c=d", "q=\"x y\""}}, {"L/", "a=; b=c=d; q=\"x y\""}}},
      {"attribute names in any case; others ignored",
       {{"L/", "", {"a=1; PATH=/p; fOo=bar; wHaTeVeR", "b=2; path=/p; max-AGE=5"}},
        {"L/p", "a=1; b=2"}}},

      // Paths (sections 5.1.4 and 5.2.4).
      {"the default path is the request's up to its last slash",
       {{"L/dir/sub/page?q=/x/y", "", {"a=1"}},
        {"L/dir/sub", "a=1"},
        {"L/dir/sub/", "a=1"},
        {"L/dir/sub/deeper/page", "a=1"},
        {"L/dir/subway", ""},
        {"L/dir", ""},
        {"L/", ""}}},
      {"a page at the top has / as its default path",
       {{"L/page", "", {"a=1"}}, {"L/", "a=1"}, {"L/other/x", "a=1"}}},
      {"a Path ending in a slash keeps it, and is a path of its own",
       {{"L/", "", {"n=1; Path=/x", "n=2; Path=/x/", "m=3; Path=/x/"}},
        {"L/x", "n=1"},
        {"L/x/", "n=2; m=3; n=1"},
        {"L/x/y", "n=2; m=3; n=1"},
        {"L/xy", ""}}},
      {"a Path that is not absolute or is empty gives the default path",
       {{"L/d/page", "", {"a=1; Path=x", "b=2; Path=", "c=3; Path=/p; Path=q"}},
        {"L/d/x", "a=1; b=2; c=3"},
        {"L/p", ""}}},
      {"the last Path counts",
       {{"L/", "", {"a=1; Path=/p; Path=/q"}}, {"L/q", "a=1"}, {"L/p", ""}}},
      {"white space around an attribute's \"=\" is not the name's or the value's",
       // http-state parser 0029
       {{"L/", "", {"a=b;       path    =       /p   ", "x=y;\tpath\t=\t/book\t"}},
        {"L/p", "a=b"},
        {"L/book/x", "x=y"}}},
      {"paths match by their bytes, letter case and escapes included",
       // http-state parser 0028 and the disabled 0029, which takes /f%6Fo for /foo
       {{"L/", "", {"a=1; Path=/Dir", "b=2; Path=/%44ir"}},
        {"L/dir", ""},
        {"L/Dir/x", "a=1"},
        {"L/%44ir", "b=2"}}},

      // Order (section 5.4): longer paths first, then the earlier made.
      {"longer paths first, then the earlier made",
       {{"L/", "", {"foo1=bar; Path=/", "foo2=qux; Path=/a/b", "foo3=x; Path=/a"}},
        {"L/", "foo1=bar", {"foo0=y; Path=/"}},
        {"L/a/b/c", "foo2=qux; foo3=x; foo1=bar; foo0=y"}}},
      {"the cookie of a later path length made earlier still comes first by length",
       {{"L/", "", {"foo1=bar; Path=/a"}},
        {"L/", "", {"foo2=qux; Path=/"}},
        {"L/a", "foo1=bar; foo2=qux"}}},
      {"by path length whatever the domain; a replaced cookie keeps its place",
       // http-state parser ORDERING0001, whose expectation puts val5 last
       {{"A/cookie-parser",
         "",
         {"key=val0;", "key=val1; path=/cookie-parser-result", "key=val2; path=/",
          "key=val3; path=/bar", "key=val4; domain=.vendra.localhost",
          "key=val5; domain=.vendra.localhost; path=/cookie-parser-result/foo"}},
        {"A/cookie-parser-result/foo/baz", "key=val5; key=val1; key=val2; key=val4"}}},

      // Replacement (section 5.3, step 11).
      {"a cookie of the same name, domain and path replaces the old, keeping its place",
       {{"L/", "", {"a=1; Path=/", "b=2; Path=/"}},
        {"L/", "a=1; b=2", {"a=3; Path=/"}},
        {"L/", "a=3; b=2"}}},
      {"another path is another cookie",
       {{"L/", "", {"a=1; Path=/", "a=2; Path=/p"}}, {"L/p", "a=2; a=1"}}},
      {"a name differing in letter case is another cookie",
       {{"L/", "", {"a=1", "A=2"}}, {"L/", "a=1; A=2"}}},

      // Expiry (sections 5.2.1, 5.2.2, 5.3 step 3).
      {"Expires in the past sets nothing and deletes what there was",
       {{"L/", "", {"a=1", "b=2"}},
        {"L/", "a=1; b=2", {"a=1; Expires=Wed, 31 Dec 2025 23:59:59 GMT"}},
        {"L/", "b=2"}}},
      {"Expires in the future keeps the cookie until then",
       {{"L/", "", {"a=1; Expires=Thu, 01 Jan 2026 00:00:10 GMT"}},
        {"L/", "a=1", {}, 9},
        {"L/", "", {}, 10}}},
      {"an Expires that is no date is ignored: a cookie of the session",
       {{"L/",
         "",
         {"a=1; Expires=yesterday", "b=2; Expires=Wed, 31 Dec 2025 23:59:59 GMT; Expires=x"}},
        {"L/", "a=1", {}, 1'000'000'000}}},
      {"Max-Age counts seconds from when the cookie arrives",
       {{"L/", "", {"a=1; Max-Age=10"}, 5}, {"L/", "a=1", {}, 14}, {"L/", "", {}, 15}}},
      {"Max-Age of 0 or less deletes",
       {{"L/", "", {"a=1", "b=2", "c=3"}},
        {"L/", "a=1; b=2; c=3", {"a=1; Max-Age=0", "b=2; Max-Age=-1", "c=3; Max-Age=-0"}},
        {"L/", ""}}},
      {"Max-Age wins over Expires, before it or after it",
       {{"L/",
         "",
         {"a=1; Max-Age=100; Expires=Wed, 31 Dec 2025 23:59:59 GMT",
          "b=2; Expires=Wed, 31 Dec 2025 23:59:59 GMT; Max-Age=100",
          "c=3; Expires=Fri, 01 Jan 2027 00:00:00 GMT; Max-Age=0"}},
        {"L/", "a=1; b=2", {}, 99},
        {"L/", "", {}, 100}}},
      {"a Max-Age that is no number is ignored, and Expires counts",
       {{"L/",
         "",
         {"a=1; Max-Age=1x; Expires=Wed, 31 Dec 2025 23:59:59 GMT", "b=2; Max-Age=+5",
          "c=3; Max-Age=", "d=4; Max-Age=-", "e=5; Max-Age= 5 "}},
        {"L/", "b=2; c=3; d=4", {}, 1'000'000'000}}},
      {"the last Max-Age counts",
       {{"L/", "", {"a=1; Max-Age=0; Max-Age=10", "b=2; Max-Age=10; Max-Age=0"}}, {"L/", "a=1"}}},
      {"a Max-Age beyond every date keeps the cookie",
       {{"L/", "", {"a=1; Max-Age=99999999999999999999999999"}}, {"L/", "a=1", {}, 1'000'000'000}}},

      // Secure and HttpOnly (sections 5.2.5, 5.2.6); every answer here is https.
      {"Secure, with a value or none, and HttpOnly go to https",
       {{"L/",
         "",
         {"a=1; Secure", "b=2; Secure=aaaa", "c=3; HttpOnly", "d=4; secure; httponly=no"}},
        {"L/", "a=1; b=2; c=3; d=4"}}},

      // Domains (sections 5.1.3, 5.2.3, 5.3 steps 4 to 6).
      {"a host-only cookie goes to its host alone",
       {{"A/", "", {"a=1"}}, {"A/", "a=1"}, {"V/", ""}, {"L/", ""}}},
      {"a Domain that the host matches goes to the domain and every name under it",
       {{"A/", "", {"a=1; Domain=vendra.localhost", "b=2; Domain=.VENDRA.localhost"}},
        {"V/", "a=1; b=2"},
        {"A/", "a=1; b=2"},
        {"L/", ""}}},
      {"a Domain that the host does not match is refused",
       {{"A/",
         "",
         {"a=1; Domain=other.localhost", "b=2; Domain=b.vendra.localhost",
          "c=3; Domain=endra.localhost"}},
        {"A/", ""},
        {"V/", ""}}},
      {"a Domain without a dot inside is the host's own or refused",
       {{"L/", "", {"a=1; Domain=localhost", "b=2; Domain=.localhost"}},
        {"A/", "", {"c=3; Domain=localhost", "d=4; Domain=localhost."}},
        {"L/", "a=1; b=2"},
        {"A/", ""},
        {"V/", ""}}},
      {"the last Domain counts",
       {{"A/",
         "",
         {"a=1; Domain=other.example; Domain=vendra.localhost",
          "b=2; Domain=vendra.localhost; Domain=other.example"}},
        {"V/", "a=1"}}},
      {"an empty Domain or one beyond ASCII is ignored: host-only",
       {{"A/",
         "",
         {"a=1; Domain=", "b=2; Domain=v\xc3\xa9ndra.localhost",
          "c=3; Domain=vendra.localhost; Domain="}},
        {"A/", "a=1; b=2; c=3"},
        {"V/", "c=3"}}},
      {"a Domain of \".\" alone makes a host-only cookie",
       {{"A/", "", {"a=1; Domain=vendra.localhost; Domain=."}}, {"A/", "a=1"}, {"V/", ""}}},
      {"a domain cookie replaces a host-only one of the same name, domain and path",
       {{"V/", "", {"a=1", "a=2; Domain=vendra.localhost"}}, {"V/", "a=2"}, {"A/", "a=2"}}},
      {"an address matches only itself",
       {{"I/", "", {"a=1; Domain=127.0.0.1", "b=2; Domain=0.0.1", "c=3"}},
        {"I/", "a=1; c=3"},
        {"L/", ""}}},
      {"names match in any letter case", {{"L/", "", {"a=1; Domain=LocalHost"}}, {"L/", "a=1"}}},
  };
  for (const Case& c : cases) run(c);
}

TEST_F(CookieRulesTest, EachHopOfARedirectChainCarriesItsOwnCookies) {
  // L /start sends on to V /v/page, which sends on to L /l/end; what the
  // redirects set is stored against their own URLs.
  const HttpClient client = make_client();
  // This test does not go through run, so it has to fix the clock itself.
  set_cookie_clock_for_tests(kNow);
  // Fills the store through real answers, so each cookie gets the host and default path of the URL
  // it came from. An ASSERT in here returns from the lambda alone: a failed seed fails the test,
  // but the lines after the call still run.
  const auto seed = [&](const std::string& where, std::vector<std::string> set_cookies) {
    clear();
    standin::Route route{.path = "/", .path_prefix = true};
    for (std::string& set_cookie : set_cookies)
      route.headers.emplace_back("Set-Cookie", set_cookie);
    server(where).add_route(route);
    ASSERT_TRUE(client.get(url(where)).get());
  };
  // v=0 has a path that fits /v/page but belongs to localhost. It must not turn up at V.
  seed("L/seed", {"root=1; Path=/", "l=1; Path=/l", "v=0; Path=/v"});
  // Set from A with the parent as its Domain, d=1 is due at V as well. a=1 has no Domain and stays
  // with A.
  seed("A/seed", {"d=1; Domain=vendra.localhost; Path=/v/page", "a=1; Path=/"});
  seed("V/seed", {"v=1; Path=/v"});

  // Takes the seed route for "/" away, which as a prefix would also match /start and /l/end, and
  // sets the request counts back to zero.
  clear();
  // hop=1 is for /l on localhost, so it must skip the hop to V and appear at /l/end.
  main_.add_route({.path = "/start",
                   .headers = {{"Set-Cookie", "hop=1; Path=/l"}, {"Set-Cookie", "root=2; Path=/"}},
                   .redirect_to = url("V/v/page")});
  // vhop=1 names no Path and gets /v, the request's path up to its last slash. d=2 has the name,
  // domain and path of the d=1 that A set, so it replaces that one.
  v_.add_route({.path = "/v/page",
                .status = 307,
                .headers = {{"Set-Cookie", "vhop=1"},
                            {"Set-Cookie", "d=2; Domain=vendra.localhost; Path=/v/page"}},
                .redirect_to = url("L/l/end")});
  main_.add_route({.path = "/l/end", .body = "arrived"});
  const HttpResult answer = client.get(url("L/start")).get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->body, "arrived");

  const auto main_requests = main_.requests();
  const auto v_requests = v_.requests();
  // The main server sees /start and /l/end, and V sees the hop between them.
  ASSERT_EQ(main_requests.size(), 2u);
  ASSERT_EQ(v_requests.size(), 1u);
  EXPECT_EQ(main_requests[0].cookie, "root=1");
  // d=1 goes first because /v/page is longer than /v. The cookies in V's answer come too late for
  // the request they answer.
  EXPECT_EQ(v_requests[0].cookie, "d=1; v=1");
  // root=2 replaced root=1 in its place; l=1 came before hop=1.
  EXPECT_EQ(main_requests[1].cookie, "l=1; hop=1; root=2");
  // V was asked only once so far, so another request is needed to see what its redirect left in
  // the store.
  clear();
  v_.add_route({.path = "/", .path_prefix = true});
  ASSERT_TRUE(client.get(url("V/v/page/x")).get());
  // The path /v/page/x lies under both /v/page and /v. d=2 leads by its longer path; v=1 and
  // vhop=1 share /v, and v=1 was made earlier.
  EXPECT_EQ(v_.requests().at(0).cookie, "d=2; v=1; vhop=1");
}

TEST_F(CookieRulesTest, ClientsWithoutAStoreSendAndKeepNothing) {
  // The planner's clients: no store, so no Cookie header, even after a
  // Set-Cookie, and through a redirect.
  const HttpClient client = HttpClient::create({.extra_ca_pem = main_.ca_pem()}).value();
  // The first cookie arrives with a redirect, so the request that follows within the same get
  // would already carry it if the client kept cookies.
  main_.add_route(
      {.path = "/set", .headers = {{"Set-Cookie", "a=1; Path=/"}}, .redirect_to = "/next"});
  main_.add_route({.path = "/next", .headers = {{"Set-Cookie", "b=1; Path=/"}}});
  ASSERT_TRUE(client.get(url("L/set")).get());
  ASSERT_TRUE(client.get(url("L/next")).get());
  // Nothing is cleared in between, so this looks at three requests: /set, /next reached by the
  // redirect, and /next asked for directly.
  for (const auto& request : main_.requests()) EXPECT_EQ(request.cookie, "") << request.path;
}

}  // namespace
}  // namespace base
