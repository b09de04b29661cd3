/*
 * Sends requests over libcurl and compares what the server recorded with what was sent: path,
 * query, headers, cookie, body and multipart parts. The tests share a fixture with one server and
 * one client, and tests that run several cases clear the record between them, since the helper
 * that fetches the record expects exactly one request. Most checks look at the request side; the
 * answers matter little here, and a 404 is recorded like any other request.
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
using ::testing::ElementsAre;
using ::testing::Pair;

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.start_error(), ""); }

  // Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function.
  // When nothing was recorded the caller gets a default record, and its own checks fail instead of
  // front() being called on an empty vector.
  RecordedRequest only_request() {
    const std::vector<RecordedRequest> requests = server_.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests.front();
  }

  Server server_;
  // Declared after server_, since members are initialized in that order and this one reads the
  // server's certificate.
  Fetcher fetcher_{server_.ca_pem()};
};

TEST_F(RecordTest, KeepsPathRawQueryAndDecodedPairsInOrder) {
  struct Case {
    std::string target;
    std::string path;
    std::string raw_query;
    Pairs query;
  };
  // Names and values are decoded while path and raw query stay as sent: "/a%20b/%2F" keeps its
  // escapes, but "%C3%A5%2B%26%3D" becomes the two bytes C3 A5 followed by "+&=". In
  // "flag&=v&&k=a=b&bad=%zz%4" the empty piece between "&&" is dropped, "flag" gets an empty
  // value, "=v" an empty name, "k" is cut at its first "=" only, and the broken escapes stay.
  const std::vector<Case> cases = {
      {"/bin/rest.exe/location", "/bin/rest.exe/location", "", {}},
      {"/p?", "/p", "", {}},
      {"/p?z=1&a=2&z=3", "/p", "z=1&a=2&z=3", {{"z", "1"}, {"a", "2"}, {"z", "3"}}},
      {"/p?input=North+Square&x=%C3%A5%2B%26%3D",
       "/p",
       "input=North+Square&x=%C3%A5%2B%26%3D",
       {{"input", "North Square"}, {"x", "\xC3\xA5+&="}}},
      {"/p?flag&=v&&k=a=b&bad=%zz%4",
       "/p",
       "flag&=v&&k=a=b&bad=%zz%4",
       {{"flag", ""}, {"", "v"}, {"k", "a=b"}, {"bad", "%zz%4"}}},
      {"/a%20b/%2F?q=1", "/a%20b/%2F", "q=1", {{"q", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    server_.clear_requests();
    // No route is set, so the answer is a 404; libcurl still reports CURLE_OK because the transfer
    // itself succeeded.
    const Fetched fetched = fetcher_.fetch({.url = server_.origin() + c.target});
    ASSERT_EQ(fetched.code, CURLE_OK);
    const RecordedRequest request = only_request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.raw_query, c.raw_query);
    EXPECT_EQ(request.query, c.query);
  }
}

TEST_F(RecordTest, KeepsHeadersCookieAndBody) {
  server_.add_route({.method = "PUT", .path = "/put"});
  // The body's length is given because it holds a zero byte, where a plain C string would end: 4
  // letters, CR, LF, the zero and 3 letters make 10.
  const Fetched fetched = fetcher_.fetch({.url = server_.origin() + "/put",
                                          .method = "PUT",
                                          .headers = {"X-Trace: one", "Cookie: sid=abc; lang=en",
                                                      "X-Trace: two", "Content-Type: text/plain"},
                                          .body = std::string("line\r\n\0end", 10)});
  ASSERT_EQ(fetched.code, CURLE_OK);
  const RecordedRequest request = only_request();
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.cookie, "sid=abc; lang=en");
  EXPECT_EQ(request.body, std::string("line\r\n\0end", 10));
  // The lookup ignores case: the header was sent as "Content-Type", and "HOST" is found as well.
  EXPECT_EQ(find_header(request.headers, "content-type"), "text/plain");
  EXPECT_EQ(find_header(request.headers, "HOST"), "localhost:" + std::to_string(server_.port()));
  EXPECT_EQ(find_header(request.headers, "Content-Length"), "10");
  EXPECT_EQ(find_header(request.headers, "X-Missing"), std::nullopt);
  Pairs traces;
  // find_header gives at most one value, so the repeated header is gathered from the whole list to
  // show that both lines survive in order.
  for (const auto& header : request.headers) {
    if (header.first == "X-Trace") traces.push_back(header);
  }
  EXPECT_THAT(traces, ElementsAre(Pair("X-Trace", "one"), Pair("X-Trace", "two")));
  // Nothing of the server's own bookkeeping shows up as a header.
  for (const auto& [name, value] : request.headers) {
    EXPECT_EQ(name.find('_'), std::string::npos) << name;
  }
}

TEST_F(RecordTest, NoCookieHeaderMeansAnEmptyCookie) {
  ASSERT_EQ(fetcher_.fetch({.url = server_.origin() + "/"}).code, CURLE_OK);
  const RecordedRequest request = only_request();
  EXPECT_EQ(request.cookie, "");
  // The cookie field alone cannot tell a missing header from an empty one; this lookup can.
  EXPECT_EQ(find_header(request.headers, "Cookie"), std::nullopt);
}

// The names are out of alphabetical order and "alpha" comes twice, so a container that sorted or
// merged parts would fail here.
TEST_F(RecordTest, KeepsMultipartPartsInTheOrderSentWithTheirHeaders) {
  server_.add_route({.method = "POST", .path = "/form", .body = "ok"});
  const Fetched fetched = fetcher_.fetch({.url = server_.origin() + "/form",
                                          .parts = {{"zeta", "last letter"},
                                                    {"alpha", ""},
                                                    {"mid", "two\r\nlines"},
                                                    {"alpha", "again"},
                                                    {"typed", "{}", "application/json"}}});
  ASSERT_EQ(fetched.code, CURLE_OK);
  EXPECT_EQ(fetched.body, "ok");
  const RecordedRequest request = only_request();

  std::vector<std::string> names;
  std::vector<std::string> contents;
  for (const Part& part : request.parts) {
    names.push_back(part.name);
    contents.push_back(part.content);
  }
  EXPECT_THAT(names, ElementsAre("zeta", "alpha", "mid", "alpha", "typed"));
  EXPECT_THAT(contents, ElementsAre("last letter", "", "two\r\nlines", "again", "{}"));
  // Stops the test before parts[4] is read, as the EXPECT checks above let it go on after a
  // failure.
  ASSERT_EQ(request.parts.size(), 5u);
  EXPECT_THAT(request.parts[0].headers,
              ElementsAre(Pair("Content-Disposition", "form-data; name=\"zeta\"")));
  // Only the part sent with a type of its own carries a Content-Type header.
  EXPECT_THAT(request.parts[4].headers,
              ElementsAre(Pair("Content-Disposition", "form-data; name=\"typed\""),
                          Pair("Content-Type", "application/json")));
  // The raw body is kept as well.
  EXPECT_NE(request.body.find("name=\"mid\"\r\n\r\ntwo\r\nlines\r\n--"), std::string::npos);
}

TEST_F(RecordTest, ParsesMultipartBodiesAsWrittenByOtherClients) {
  server_.add_route({.method = "POST", .path = "/form"});
  struct Case {
    std::string label;
    std::string content_type;
    std::string body;
    std::vector<Part> parts;
  };
  // In the first case a delimiter counts only at the start of a line and with both dashes, so
  // "x--b q" and "-b q" remain content; the preamble, the epilogue and the line break before a
  // delimiter belong to no part. In the second, part "two" is never closed by a delimiter and is
  // left out, while "one" is kept. In the third there is no boundary to split at, so the list is
  // empty.
  const std::vector<Case> cases = {
      {"quoted boundary, preamble, part without headers, boundary-like content",
       R"(multipart/form-data; charset=utf-8; boundary="b q")",
       "preamble\r\n--b q\r\n"
       "content-disposition: form-data; name=\"a;b\"; filename=\"f.txt\"\r\n"
       "Content-Type: text/plain\r\n\r\n"
       "x--b q\r\n-b q\r\n"
       "--b q\r\n\r\nno headers\r\n"
       "--b q--\r\nepilogue",
       {{"a;b",
         {{"content-disposition", "form-data; name=\"a;b\"; filename=\"f.txt\""},
          {"Content-Type", "text/plain"}},
         "x--b q\r\n-b q"},
        {"", {}, "no headers"}}},
      {"cut short after the first part",
       "Multipart/Form-Data; boundary=XY",
       "--XY\r\nContent-Disposition: form-data; name=one\r\n\r\n1\r\n"
       "--XY\r\nContent-Disposition: form-data; name=two\r\n\r\n2 and no end",
       {{"one", {{"Content-Disposition", "form-data; name=one"}}, "1"}}},
      {"no boundary parameter",
       "multipart/form-data",
       "--XY\r\nContent-Disposition: form-data; name=one\r\n\r\n1\r\n--XY--\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server_.clear_requests();
    const Fetched fetched = fetcher_.fetch({.url = server_.origin() + "/form",
                                            .headers = {"Content-Type: " + c.content_type},
                                            .body = c.body});
    ASSERT_EQ(fetched.code, CURLE_OK);
    const RecordedRequest request = only_request();
    // The raw body is kept unchanged even where no part could be read from it.
    EXPECT_EQ(request.body, c.body);
    ASSERT_EQ(request.parts.size(), c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(request.parts[i].name, c.parts[i].name) << i;
      EXPECT_EQ(request.parts[i].headers, c.parts[i].headers) << i;
      EXPECT_EQ(request.parts[i].content, c.parts[i].content) << i;
    }
  }
}

// Neither path has a route, yet both requests are listed in the order they came.
TEST_F(RecordTest, RecordsUnansweredRequestsAndClearsOnRequest) {
  ASSERT_EQ(fetcher_.fetch({.url = server_.origin() + "/one"}).status, 404);
  ASSERT_EQ(fetcher_.fetch({.url = server_.origin() + "/two", .method = "DELETE"}).status, 404);
  const std::vector<RecordedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/one");
  EXPECT_EQ(requests[1].method, "DELETE");
  server_.clear_requests();
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace standin
