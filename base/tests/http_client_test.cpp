/*
 * Drives HttpClient over TLS against test servers and compares what comes back, and what was sent,
 * with what is expected. A test sets up its routes first, then creates a client that is given the
 * server's CA, and waits on the future that a request returns. What went out is read afterwards
 * from the requests the server recorded. Tests that need exact bytes on the wire, such as cut-off
 * headers or a false length, use a RawPeer with a ready-made answer instead. Failures are mostly
 * compared by their full message, so libcurl's wording is part of what is held fixed here.
 */
#include "base/http_client.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standin/raw_peer.h"
#include "standin/server.h"

namespace base {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Key;
using ::testing::Not;
using ::testing::StartsWith;

using namespace std::chrono_literals;

// Fills in the path and body and leaves the other fields at their defaults. A caller that needs
// another status, method, header or way of closing sets it before handing the route to add_route.
standin::Route get_route(std::string path, std::string body = "ok") {
  standin::Route route;
  route.path = std::move(path);
  route.body = std::move(body);
  return route;
}

// The body is empty unless the caller sets one, as the tests do that check that a redirect's own
// body is dropped.
standin::Route redirect_route(std::string path, std::string target) {
  standin::Route route = get_route(std::move(path), "");
  route.redirect_to = std::move(target);
  return route;
}

// GoogleTest builds the fixture anew for each test, so routes, recorded requests and the count of
// accepted connections start fresh, and tests may compare exact counts.
class HttpClientTest : public ::testing::Test {
 protected:
  // The client is given the CA of this fixture's server; without it requests would fail on the
  // certificate, as in the "unknown CA" case further down. Two calls give clients that share
  // neither cookies nor connections, while a copy of a client shares both.
  HttpClient make_client(bool cookies = false) {
    return HttpClient::create({.cookies = cookies, .extra_ca_pem = server_.ca_pem()}).value();
  }
  // The origin ends without a slash, so the path has to begin with one.
  std::string url(const std::string& path) const { return server_.origin() + path; }

  standin::Server server_;
};

TEST_F(HttpClientTest, AnswerGivesStatusContentTypeAndWholeBody) {
  // The length of 4 is given because the text holds a zero byte: built from the bare literal, the
  // string would end after "a". The 0xFF shows that the body comes back as raw bytes, not
  // converted from the charset the header names.
  standin::Route typed = get_route("/typed", std::string("a\0b\xff", 4));
  typed.headers = {{"Content-Type", "text/xml; charset=ISO-8859-1"}};
  server_.add_route(typed);
  standin::Route missing = get_route("/missing", "<html>gone</html>");
  missing.status = 404;
  server_.add_route(missing);
  HttpClient client = make_client();

  HttpResult answer = client.get(url("/typed")).get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->content_type, "text/xml; charset=ISO-8859-1");
  EXPECT_EQ(answer->body, std::string("a\0b\xff", 4));

  // A status is an answer, not a failure; without the header the type is empty.
  answer = client.get(url("/missing")).get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->content_type, "");
  EXPECT_EQ(answer->body, "<html>gone</html>");
}

// What a sink was given, in order: "begin <status> <type>" once, then the
// pieces joined.
class RecordingSink : public BodySink {
 public:
  // Each call adds a line of its own, so a second begin, say one for a redirect, would make the
  // record differ from the expected text.
  void begin(long status, std::string_view content_type) override {
    record_ += "begin " + std::to_string(status) + " " + std::string(content_type) + "\n";
  }
  void piece(std::string_view bytes) override { record_ += bytes; }
  const std::string& record() const { return record_; }

 private:
  std::string record_;
};

TEST_F(HttpClientTest, AStreamedBodyIsTheFinalAnswersAloneAfterItsHeaders) {
  // Far more than libcurl hands over in one write callback, so the record also shows that the
  // parts of a body are joined in order with nothing lost.
  const std::string long_body(300'000, 'x');
  struct Case {
    std::string path;
    std::string record;  // empty body: no begin either
  };
  const std::vector<Case> cases = {
      {"/moved", "begin 200 text/xml; charset=utf-8\n" + long_body},
      {"/missing", "begin 404 \n<html>gone</html>"},
      {"/empty", ""},
  };
  // The redirect has a body and a type of its own. If either reached the sink, the record would no
  // longer start with "begin 200 text/xml".
  standin::Route moved = redirect_route("/moved", "/here");
  moved.body = "<html>moved</html>";
  moved.headers = {{"Content-Type", "text/html"}};
  server_.add_route(moved);
  standin::Route here = get_route("/here", long_body);
  here.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  server_.add_route(here);
  standin::Route missing = get_route("/missing", "<html>gone</html>");
  missing.status = 404;
  server_.add_route(missing);
  server_.add_route(get_route("/empty", ""));
  HttpClient client = make_client();
  for (const Case& c : cases) {
    // A new sink for each case, since a record only grows. The test keeps its own shared pointer
    // to read the record once the future is ready.
    auto sink = std::make_shared<RecordingSink>();
    HttpResult answer = client.get_streamed(url(c.path), {}, sink).get();
    ASSERT_TRUE(answer) << answer.error().message;
    // The bytes went to the sink, so the answer itself carries none, even for the 404.
    EXPECT_EQ(answer->body, "") << c.path;
    EXPECT_EQ(sink->record(), c.record) << c.path;
  }
}

TEST_F(HttpClientTest, GetSendsQueryPairsOnlyWhenThereAreAny) {
  server_.add_route(get_route("/location"));
  HttpClient client = make_client();

  ASSERT_TRUE(client.get(url("/location")).get());
  ASSERT_TRUE(
      client.get(url("/location"), {{"input", "North Square"}, {"ø", "a&b"}, {"e", ""}}).get());

  std::vector<standin::RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/location");
  EXPECT_EQ(requests[0].raw_query, "");
  EXPECT_EQ(requests[1].path, "/location");
  // Pairs keep their order, a pair with an empty value keeps its equals sign, and names are
  // encoded like values: ø goes out as its two UTF-8 bytes, C3 and B8.
  EXPECT_EQ(requests[1].raw_query, "input=North+Square&%C3%B8=a%26b&e=");
  EXPECT_EQ(requests[1].query,
            (standin::Pairs{{"input", "North Square"}, {"ø", "a&b"}, {"e", ""}}));
  // Only libcurl's defaults go out: no agent name of our own, no cookies.
  EXPECT_THAT(requests[1].headers, Not(Contains(Key("User-Agent"))));
  EXPECT_EQ(requests[1].cookie, "");
}

TEST_F(HttpClientTest, PostSendsTextPartsInOrderWithFreshBoundaries) {
  standin::Route route = get_route("/search", "[]");
  route.method = "POST";
  server_.add_route(route);
  HttpClient client = make_client();
  // Multipart content is not URL-encoded, so the plus and the brackets have to arrive exactly as
  // written here; the plus must not turn into a space or into %2B.
  std::vector<FormPart> parts = {{"criteria[0][DepartLocation]", "Central+Station"},
                                 {"criteria[0][SearchTime]", "13:00"},
                                 {"empty", ""},
                                 {"letter", "é"}};

  HttpResult first = client.post_multipart(url("/search"), parts).get();
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->body, "[]");
  ASSERT_TRUE(client.post_multipart(url("/search"), parts).get());

  std::vector<standin::RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  const standin::RecordedRequest& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  // The loop below indexes both lists by the same number, so a difference in size has to end the
  // test here.
  ASSERT_EQ(request.parts.size(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(request.parts[i].name, parts[i].name);
    EXPECT_EQ(request.parts[i].content, parts[i].value);
    // Text parts go out without a type of their own; only the request as a whole has a
    // Content-Type.
    EXPECT_THAT(request.parts[i].headers, Not(Contains(Key("Content-Type"))));
  }
  // Gives the first header with exactly this name, or an empty text if there is none, which the
  // StartsWith check below would then report.
  auto content_type = [](const standin::RecordedRequest& r) {
    for (const auto& [name, value] : r.headers) {
      if (name == "Content-Type") return value;
    }
    return std::string();
  };
  EXPECT_THAT(content_type(request), StartsWith("multipart/form-data; boundary="));
  // Both requests send the same parts, so the boundary is what may differ between the two headers.
  // Equal values would mean that it was used twice.
  EXPECT_NE(content_type(requests[0]), content_type(requests[1]));
  // The length announced is that of the body received, so the form goes out with its size known
  // beforehand.
  EXPECT_THAT(request.headers, Contains(std::pair<std::string, std::string>(
                                   "Content-Length", std::to_string(request.body.size()))));
}

TEST_F(HttpClientTest, CookiesStayWithTheClientThatReceivedThem) {
  standin::Route set = get_route("/set");
  set.headers = {{"Set-Cookie", "session=abc123; Path=/"}};
  server_.add_route(set);
  server_.add_route(get_route("/seats"));
  HttpClient client = make_client(true);
  // Copied before any cookie has arrived. That the copy still sends the cookie later shows that
  // copies share one store rather than each taking a snapshot of it.
  HttpClient copy = client;
  HttpClient other = make_client(true);
  HttpClient without_store = make_client(false);

  ASSERT_TRUE(client.get(url("/set")).get());
  // This client is sent the same Set-Cookie header but was made without cookies, so it has to
  // forget it.
  ASSERT_TRUE(without_store.get(url("/set")).get());
  // Drops the two requests to /set, so that the indexes below count the requests to /seats alone.
  // Those are waited for one by one, which fixes their order.
  server_.clear_requests();
  ASSERT_TRUE(copy.get(url("/seats")).get());
  ASSERT_TRUE(other.get(url("/seats")).get());
  ASSERT_TRUE(without_store.get(url("/seats")).get());

  std::vector<standin::RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].cookie, "session=abc123");
  EXPECT_EQ(requests[1].cookie, "");
  EXPECT_EQ(requests[2].cookie, "");
}

TEST_F(HttpClientTest, EachAnswerIsJudgedByItsOwnHeaders) {
  // The final answer's own Content-Type, or none: never the redirect's.
  struct Case {
    std::string redirect_type;
    std::string final_type;
  };
  const std::vector<Case> cases = {
      {"text/html; charset=iso-8859-1", ""},
      {"text/html; charset=iso-8859-1", "text/xml; charset=utf-8"},
      {"", "text/xml; charset=windows-1252"},
  };
  // One client serves all the cases, so a type remembered from an earlier round would show up as
  // well.
  HttpClient client = make_client();
  for (const Case& c : cases) {
    // Each round uses the same two paths with other headers, so the routes of the round before
    // have to go first.
    server_.clear_routes();
    standin::Route moved = redirect_route("/moved", "/here");
    moved.body = "<html>moved</html>";
    if (!c.redirect_type.empty()) moved.headers = {{"Content-Type", c.redirect_type}};
    server_.add_route(moved);
    standin::Route here = get_route("/here", "<L name=\"Nørre\"/>");
    if (!c.final_type.empty()) here.headers = {{"Content-Type", c.final_type}};
    server_.add_route(here);

    HttpResult answer = client.get(url("/moved")).get();
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->content_type, c.final_type) << c.redirect_type;
    // The body is the same UTF-8 text in each case, even where the header says windows-1252: the
    // client reports the charset and leaves the bytes alone.
    EXPECT_EQ(answer->body, "<L name=\"Nørre\"/>");
  }
}

TEST_F(HttpClientTest, HeadersOnlyAnswerWhateverTheBodyDoes) {
  standin::Route held = get_route("/held", "a body that never comes");
  held.status = 503;
  held.headers = {{"Content-Type", "text/html"}};
  // The headers arrive but the body is held back, so the future has to become ready on the headers
  // alone. A client that waited for the end of the body would be stuck at the get() below.
  held.close = standin::Route::Close::kHoldBody;
  server_.add_route(held);
  server_.add_route(get_route("/after", "after"));
  HttpClient client = make_client();

  HttpResult answer = client.get_headers(url("/held")).get();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->status, 503);
  EXPECT_EQ(answer->content_type, "text/html");
  EXPECT_EQ(answer->body, "");
  // The client goes on, on another connection.
  HttpResult after = client.get(url("/after")).get();
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ(after->body, "after");
}

TEST_F(HttpClientTest, RequestsOfOneClientShareOneConnection) {
  server_.add_route(get_route("/a"));
  standin::Route post = get_route("/b");
  post.method = "POST";
  server_.add_route(post);
  HttpClient client = make_client();

  // Each request is finished before the next one starts. Two at the same time could need a second
  // connection, and the count below would no longer say anything about reuse.
  ASSERT_TRUE(client.get(url("/a")).get());
  ASSERT_TRUE(client.post_multipart(url("/b"), {{"x", "1"}}).get());
  // The copy is a temporary that is gone after this statement. Its request goes over the
  // connection that the original opened, so the count stays at 1 across copies and across GET and
  // POST.
  ASSERT_TRUE(HttpClient(client).get(url("/a"), {{"y", "2"}}).get());

  EXPECT_EQ(server_.accepted_connections(), 1u);
  // Another client never takes over that connection.
  ASSERT_TRUE(make_client().get(url("/a")).get());
  EXPECT_EQ(server_.accepted_connections(), 2u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTen) {
  // The routes hop0 to hop10 each lead to the next, and hop11 answers. Starting at hop1, the steps
  // 1 to 2 up to 10 to 11 make ten redirects, which is just allowed; starting at hop0 makes
  // eleven, one too many.
  for (int hop = 0; hop < 11; ++hop) {
    server_.add_route(
        redirect_route("/hop" + std::to_string(hop), "/hop" + std::to_string(hop + 1)));
  }
  server_.add_route(get_route("/hop11", "arrived"));
  HttpClient client = make_client();

  HttpResult ten = client.get(url("/hop1")).get();
  ASSERT_TRUE(ten) << ten.error().message;
  EXPECT_EQ(ten->status, 200);
  EXPECT_EQ(ten->body, "arrived");

  HttpResult eleven = client.get(url("/hop0")).get();
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().message, "Maximum (10) redirects followed");
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreUsed) {
  // These two start as permitted https requests, so it is the target of the redirect that has to
  // be refused, not the URL the caller gave.
  server_.add_route(redirect_route("/to-file", "file:///etc/passwd"));
  server_.add_route(redirect_route("/to-ftp", "ftp://localhost/pub"));
  HttpClient client = make_client();
  const std::string host_and_port = "localhost:" + std::to_string(server_.port());

  struct Case {
    std::string url;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"file:///etc/hostname", R"(Protocol "file" not supported or disabled in libcurl)"},
      {url("/to-file"), R"(Protocol "file" not supported or disabled in libcurl)"},
      {url("/to-ftp"), R"(Protocol "ftp" not supported or disabled in libcurl)"},
      // No scheme is ever guessed for a URL that lacks one.
      {"127.0.0.1/to-file", "URL rejected: Bad scheme"},
      {host_and_port + "/to-file", "URL rejected: Unsupported URL scheme"},
      {"", "URL rejected: Bad scheme"},
  };
  for (const Case& c : cases) {
    HttpResult result = client.get(c.url).get();
    ASSERT_FALSE(result) << c.url;
    EXPECT_EQ(result.error().message, c.message) << c.url;
  }
  // Just the two redirecting routes were asked for, once each and in the order of the cases. The
  // URLs refused at the start caused no request at all.
  EXPECT_THAT(server_.requests(), ElementsAre(Field(&standin::RecordedRequest::path, "/to-file"),
                                              Field(&standin::RecordedRequest::path, "/to-ftp")));
}

TEST_F(HttpClientTest, BrokenAnswersFail) {
  standin::Route before = get_route("/before", "0123456789");
  before.close = standin::Route::Close::kBeforeAnswer;
  server_.add_route(before);
  standin::Route half = get_route("/half", "0123456789");
  half.close = standin::Route::Close::kAfterHalfBody;
  server_.add_route(half);
  HttpClient client = make_client();

  // The connection ends before a single byte of the answer, which is told apart from an answer
  // that breaks off midway.
  HttpResult empty = client.get(url("/before")).get();
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "Empty reply from server");
  // Half of the ten bytes arrive while the headers promised all ten, so five are missing. The
  // failure takes the place of the answer: the half that came is not passed on as a body.
  HttpResult cut = client.get(url("/half")).get();
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().message, "transfer closed with 5 bytes remaining to read");
}

TEST(HttpClientTlsTest, CertificatesThatCannotBeTrustedFail) {
  struct Case {
    std::string what;
    standin::ServerOptions server;
    // False leaves the client with the platform's roots alone. In the other two cases the CA is
    // given, so the chain itself can be verified and the expiry or the host name is the one thing
    // left to fail on.
    bool give_ca;
    std::string message;
  };
  // ServerOptions named: with bare braces gcc 12 at -O3 (the Windows build) warns that
  // the options may be used uninitialised.
  const std::vector<Case> cases = {
      {"unknown CA", standin::ServerOptions{}, false,
       "SSL certificate problem: unable to get local issuer certificate"},
      {"expired", standin::ServerOptions{.expired = true}, true,
       "SSL certificate problem: certificate has expired"},
      {"other host", standin::ServerOptions{.cert_host = "elsewhere.test"}, true,
       "SSL: no alternative certificate subject name matches target host name 'localhost'"},
  };
  for (const Case& c : cases) {
    // The certificate belongs to the server, so each case starts one with its own options.
    standin::Server server(c.server);
    server.add_route(get_route("/"));
    HttpClientOptions options;
    if (c.give_ca) options.extra_ca_pem = server.ca_pem();
    HttpClient client = HttpClient::create(options).value();

    HttpResult result = client.get(server.origin() + "/").get();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().message, c.message) << c.what;
    // The handshake fails before any HTTP is sent, so neither the path nor the headers of the
    // request reach a server that could not be verified.
    EXPECT_THAT(server.requests(), IsEmpty()) << c.what;
  }
}

TEST(HttpClientTlsTest, AnExtraCaIsTrustedByItsOwnClientOnly) {
  standin::Server server;
  server.add_route(get_route("/"));
  // This client has to connect first and stay alive. Had the plain client gone first, it would be
  // refused anyway and the test would show nothing about CAs spreading from one client to another.
  auto trusting = HttpClient::create({.extra_ca_pem = server.ca_pem()});
  ASSERT_TRUE(trusting);
  HttpResult trusted = trusting->get(server.origin() + "/").get();
  ASSERT_TRUE(trusted) << trusted.error().message;

  // The platform's roots are kept between connections of every client; what
  // one client adds to them stays its own.
  auto plain = HttpClient::create();
  ASSERT_TRUE(plain);
  HttpResult refused = plain->get(server.origin() + "/").get();
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message, StartsWith("SSL certificate problem"));
}

TEST(HttpClientTlsTest, ExtraCaMustBePem) {
  // The text has the opening line of a certificate but no closing one, so nothing can be read from
  // it. The error comes from create itself, not from the first request.
  auto client = HttpClient::create({.extra_ca_pem = "-----BEGIN CERTIFICATE-----\nnope\n"});
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().message, "the extra CA text holds no PEM certificate");
}

TEST_F(HttpClientTest, RequestsOutlivingTheirClientEndWithAnError) {
  standin::Route slow = get_route("/slow", "late");
  // Long enough that the request is still waiting when its client goes out of scope.
  slow.delay = 30s;
  server_.add_route(slow);

  // Declared outside the block so that it outlives the client made there.
  std::future<HttpResult> pending;
  {
    HttpClient client = make_client();
    pending = client.get(url("/slow"));
  }
  // The future still gets a result of the ordinary kind. Had its promise just been dropped, get()
  // would throw std::future_error instead.
  HttpResult result = pending.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "request cancelled: the HTTP client was closed");
}

// A library user's client kept in a namespace-scope object: made before the
// transfer engine, so destroyed after it at exit.
std::optional<HttpClient> g_kept_client;

TEST(HttpClientExitTest, AClientKeptPastTheEngineLetsTheProgramExit) {
  // In this style the child process runs the test program again from its start instead of going on
  // from a fork, so the child makes its namespace-scope objects and its threads in the normal
  // order.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit destroys static objects but not the locals of the blocks it is called from, so the
  // inner block ends first to close the server. The kept client is then destroyed during exit, and
  // a crash there would spoil the exit code. Code 2 tells a failed request apart from a bad exit.
  EXPECT_EXIT(
      {
        {
          standin::Server server;
          server.add_route(get_route("/"));
          g_kept_client = HttpClient::create({.extra_ca_pem = server.ca_pem()}).value();
          // Its pool keeps the connection.
          if (!g_kept_client->get(server.origin() + "/").get()) std::exit(2);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HttpClientRawTest, AnswersAreJudgedAsLibcurlReadsThem) {
  // Where the header block of an answer leads: libcurl follows the first
  // Location that is not empty, and an answer cut off inside its headers is
  // no answer at all.
  standin::Server server;
  standin::Route arrived = get_route("/here", "arrived");
  // Held a while, so that a redirect taken for the final answer would be
  // answered before this one comes.
  arrived.delay = 300ms;
  server.add_route(arrived);
  // An absolute URL, because the redirect is sent by the raw peer and has to lead to another
  // server.
  const std::string here = server.origin() + "/here";
  struct Case {
    std::string what;
    std::string answer;
    std::string outcome;  // "status N: body", or the failure's message
  };
  const std::vector<Case> cases = {
      {"a redirect whose second Location is empty",
       "HTTP/1.1 302 Found\r\nLocation: " + here + "\r\nLocation: \r\nContent-Length: 0\r\n\r\n",
       "status 200: arrived"},
      {"a redirect with an empty Location only",
       "HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 5\r\n\r\nmoved", "status 302: moved"},
      {"headers cut off after the status line", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n",
       "the connection closed inside the answer's headers"},
      {"no header block at all", "HTTP/1.1 200 OK\r\n",
       "the connection closed inside the answer's headers"},
  };
  for (const Case& c : cases) {
    // Sends the given bytes as its answer, with nothing added or corrected, which allows headers
    // that the ordinary test server would not produce.
    standin::RawPeer peer(c.answer);
    ASSERT_FALSE(peer.origin().empty());
    // The stand-in's CA and the peer's, each through a client of its own.
    std::string pem = peer.ca_pem() + server.ca_pem();
    HttpClient client = HttpClient::create({.extra_ca_pem = pem}).value();
    // Turns a result into the form used in the table. With whole set to false the body is left
    // out, for answers that are fetched for their headers.
    const auto outcome = [](const HttpResult& result, bool whole) {
      if (!result) return result.error().message;
      return "status " + std::to_string(result->status) + ": " + (whole ? result->body : "");
    };
    EXPECT_EQ(outcome(client.get(peer.origin() + "/").get(), true), c.outcome) << c.what;
    std::string headers_only = c.outcome;
    // Cuts the expected text after the colon and the space: in "status 200: arrived" the colon is
    // at 10, so erasing from 12 leaves "status 200: ". The check for "status " matters, since a
    // message without a colon would give npos, and npos + 2 wraps round to 1 and would cut the
    // message down to its first letter.
    if (headers_only.starts_with("status ")) headers_only.erase(headers_only.find(':') + 2);
    // The same answer has to lead to the same place when only headers are wanted: redirects are
    // followed and cut-off headers fail just as with get.
    EXPECT_EQ(outcome(client.get_headers(peer.origin() + "/").get(), false), headers_only)
        << c.what;
  }
}

TEST(HttpClientRawTest, LargeBodiesArriveWholeWhateverLengthTheyAnnounce) {
  // A body without a length grows past the largest reservation; a length
  // beyond all reason is not reserved, and its answer fails as cut short.
  std::string body(70u << 20, '\0');
  // The letters run a, h, o, v, c and so on, and repeat after 26 because 7 and 26 share no factor.
  // A piece lost or put in the wrong place therefore shows, unless it is off by a multiple of 26.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
  // A whole number of MiB, which the loop below relies on: it announces 1 MiB for each chunk, and
  // a shorter last one would be announced wrongly.
  const std::string small = body.substr(0, 3u << 20);
  std::string chunked;
  for (std::size_t at = 0; at < small.size(); at += 1u << 20) {
    std::array<char, 32> size{};
    // The size line of a chunk is in hexadecimal, so 1 MiB is written as 100000.
    std::snprintf(size.data(), size.size(), "%x\r\n", 1u << 20);
    chunked += size.data() + small.substr(at, 1u << 20) + "\r\n";
  }
  // A chunk of size zero marks the end of the body.
  chunked += "0\r\n\r\n";
  struct Case {
    std::string what;
    std::string answer;
    std::string outcome;  // the body's size, or the failure's message
  };
  // The last case announces 1099511627776 bytes, which is 2 to the power of 40, and sends 3145728,
  // so 1099508482048 are reported as remaining.
  const std::vector<Case> cases = {
      {"no length: the body ends with the connection",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, std::to_string(body.size())},
      {"in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
       std::to_string(small.size())},
      {"a length far beyond the body",
       "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n" + small,
       "transfer closed with " + std::to_string((std::uint64_t{1} << 40) - small.size()) +
           " bytes remaining to read"},
  };
  for (const Case& c : cases) {
    standin::RawPeer peer(c.answer);
    ASSERT_FALSE(peer.origin().empty());
    HttpClient client = HttpClient::create({.extra_ca_pem = peer.ca_pem()}).value();
    const HttpResult result = client.get(peer.origin() + "/").get();
    // Sizes and messages share one field of the table. A failure where a size was expected is
    // still caught, since no message equals the number.
    if (!result) {
      EXPECT_EQ(result.error().message, c.outcome) << c.what;
      continue;
    }
    EXPECT_EQ(std::to_string(result->body.size()), c.outcome) << c.what;
    // Both bodies in use are prefixes of the long one, so with the size checked above this
    // compares the whole content. EXPECT_TRUE keeps a mismatch from printing megabytes of text.
    EXPECT_TRUE(std::string_view(body).starts_with(result->body)) << c.what;
  }
}

}  // namespace
}  // namespace base
