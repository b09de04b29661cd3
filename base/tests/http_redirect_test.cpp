/*
 * Sends GET and multipart POST requests to a local HTTPS server whose routes answer with
 * redirects, and compares a text trace of the whole exchange with an expected string. A test
 * describes its routes and expected trace as a Case and hands it to check(), which has run() reset
 * the server, register hops and targets, send the request with a new client and format what was
 * recorded. The server lives for one test and is shared by its cases, so run() must clear routes
 * and records before it registers new ones. Connections are counted too, which shows whether hops
 * on one host reuse a connection.
 */
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/http_client.h"
#include "standin/server.h"

namespace base {
namespace {

// How requests are sent on through redirects: the request the stand-in sees
// at each hop and the answer the client gives back, for every 3xx status,
// both methods, every form of Location and the chains that end in a limit.

constexpr char kRedirectType[] = "text/html; charset=iso-8859-1";
// The three types differ, so the last line of a trace tells whether the answer came from a
// redirect, from a GET target or from a POST target.
constexpr char kGotType[] = "text/plain; charset=utf-8";
constexpr char kPostedType[] = "text/xml; charset=windows-1252";

// "@" stands for the stand-in's origin with the name localhost, "@@" for
// the same server reached as 127.0.0.1, in Locations and in traces.
struct Hop {
  // Part of the route: a hop registered for POST alone leaves a GET to the same path with a 404,
  // which several POST cases below expect.
  std::string method;
  std::string path;
  int status;
  // One Location header is sent for each entry, in this order. An empty vector sends none, while a
  // single empty string sends the header without a value.
  std::vector<std::string> locations;
  standin::Route::Close close = standin::Route::Close::kNo;
};

struct Case {
  std::string what;
  bool post;
  // Must not be empty, since run() takes front() for the URL. The other hops are only registered
  // as routes; it is the Locations that chain them.
  std::vector<Hop> hops;  // the request goes to the first
  // What the stand-in saw of each request in order, a line each ("POST
  // /dir/from [a=1 b=2] multipart"), then "=> <status> <type>: <body>" or
  // "=> error (<status>): <message>".
  std::string trace;
  // The default of 1 expects hops on the same host to share a connection. A case sets 2 when it
  // crosses to the other name or when a redirect is cut short.
  std::size_t connections = 1;  // opened for the request, both names together
};

const std::vector<FormPart> kParts = {{"a", "1"}, {"b", "2"}};

// Writes one line for each recorded request and then the outcome without a newline, so expected
// strings end right after the body or message.
std::string trace(const std::vector<standin::RecordedRequest>& requests, const HttpResult& result) {
  std::string out;
  for (const standin::RecordedRequest& request : requests) {
    out += request.method + " " + request.path;
    // The query is added only when there is one, so "/dir/from?x=1" and "/dir/from" stay distinct
    // lines.
    if (!request.raw_query.empty()) out += "?" + request.raw_query;
    if (!request.parts.empty()) {
      out += " [";
      for (std::size_t i = 0; i < request.parts.size(); ++i) {
        if (i > 0) out += ' ';
        out += request.parts[i].name + "=" + request.parts[i].content;
      }
      out += "]";
    } else if (!request.body.empty()) {
      // A body that yields no parts still shows up, so a GET that carried data along after a POST
      // would not match its expected line.
      out += " body " + request.body;
    }
    // Looked up even when the body is empty, so a Content-Type left over on a GET is noticed. A
    // multipart type shrinks to one word, which keeps its boundary out of the expected strings.
    if (const auto type = standin::find_header(request.headers, "Content-Type")) {
      out += type->starts_with("multipart/form-data") ? " multipart" : " " + *type;
    }
    out += "\n";
  }
  // A 404 or a redirect that is not followed counts as a result. In the error branch the status is
  // that of the redirect at which the client gave up, such as 302 for an unsupported scheme.
  if (result) {
    out +=
        "=> " + std::to_string(result->status) + " " + result->content_type + ": " + result->body;
  } else {
    out += "=> error (" + std::to_string(result.error().status) + "): " + result.error().message;
  }
  return out;
}

// The trace of a headers-only request: the same, without the final body.
std::string without_body(std::string trace) {
  // Finds the outcome line, or falls back to the start if no request line precedes it. The cut
  // comes after the first ": " from there: "=> 200 text/plain; charset=utf-8: got /dir/to" becomes
  // "=> 200 text/plain; charset=utf-8: ".
  const auto last = trace.rfind("\n=> ");
  const auto colon = trace.find(": ", last == std::string::npos ? 0 : last);
  // An error stays whole, because the text after its colon is a message and not a body.
  if (trace.find("=> error", last == std::string::npos ? 0 : last) == std::string::npos &&
      colon != std::string::npos) {
    trace.erase(colon + 2);
  }
  return trace;
}

class RedirectTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so no case is tried against a
    // server that did not start. The origins contain the port and are therefore read after the
    // start.
    ASSERT_EQ(server_.start_error(), "");
    origin_ = server_.origin();
    other_ = "https://127.0.0.1:" + std::to_string(server_.port());
  }

  // Uses EXPECT, so one failing case does not hide the rest of a table, and adds c.what because
  // all cases fail at these same lines. The connection count is compared for the first run.
  void check(const Case& c) {
    std::size_t connections = 0;
    EXPECT_EQ(run(c, false, connections), c.trace) << c.what;
    EXPECT_EQ(connections, c.connections) << c.what;
    // A GET case runs a second time for headers only and must take the same hops. For a POST,
    // run() would ignore headers_only and merely repeat the request.
    if (!c.post) {
      EXPECT_EQ(run(c, true, connections), without_body(c.trace)) << c.what;
    }
  }

 private:
  std::string run(const Case& c, bool headers_only, std::size_t& connections) {
    // Earlier cases use the same paths, above all /dir/from, so their routes and records have to
    // go first.
    server_.clear_routes();
    server_.clear_requests();
    add_targets();
    for (const Hop& hop : c.hops) {
      standin::Route route{.method = hop.method,
                           .path = hop.path,
                           .status = hop.status,
                           .headers = {{"Content-Type", kRedirectType}},
                           .close = hop.close};
      for (const std::string& location : hop.locations) {
        // The origin is put in here because the port is known only at run time.
        route.headers.emplace_back("Location", with_origins(location));
      }
      // A 304 carries no body; the stand-in would send one.
      if (hop.status != 304) route.body = "moved";
      server_.add_route(std::move(route));
    }
    // The server's count goes on across cases, so this run's share is taken as a difference.
    const std::size_t before = server_.accepted_connections();
    // A new client for each run: a connection kept by an earlier one could otherwise be reused and
    // lower the count. The server's own CA has to be passed in for the HTTPS requests to succeed.
    const HttpClient client = HttpClient::create({.extra_ca_pem = server_.ca_pem()}).value();
    const std::string url = origin_ + c.hops.front().path;
    // get() waits for the outcome, so the records and the connection count below are read after
    // the last hop.
    const HttpResult result = c.post         ? client.post_multipart(url, kParts).get()
                              : headers_only ? client.get_headers(url).get()
                                             : client.get(url).get();
    connections = server_.accepted_connections() - before;
    return with_marks(trace(server_.requests(), result));
  }

  // Where the redirects may lead; each method's answer tells which it was.
  void add_targets() {
    // The last two paths are registered percent-encoded, as the requests for a Location with a
    // space or with the bytes C3 B8 are expected to arrive. The body repeats the path, so the
    // answer names its target.
    for (const std::string path : {"/dir/to", "/to", "/dir/t%20o", "/dir/%c3%b8"}) {
      server_.add_route({.method = "GET",
                         .path = path,
                         .headers = {{"Content-Type", kGotType}},
                         .body = "got " + path});
      server_.add_route({.method = "POST",
                         .path = path,
                         .headers = {{"Content-Type", kPostedType}},
                         .body = "posted " + path});
    }
  }

  std::string with_origins(const std::string& text) const {
    // Must be tested before "@", which also matches: "@@/c3" would become the first origin
    // followed by "@/c3".
    if (text.starts_with("@@")) return other_ + text.substr(2);
    if (text.starts_with("@")) return origin_ + text.substr(1);
    return text;
  }

  std::string with_marks(std::string text) const {
    for (const auto& [origin, mark] : {std::pair{origin_, "@"}, std::pair{other_, "@@"}}) {
      // The search starts over after each replacement and ends because a mark never contains an
      // origin.
      for (auto at = text.find(origin); at != std::string::npos; at = text.find(origin)) {
        text.replace(at, origin.size(), mark);
      }
    }
    return text;
  }

  standin::Server server_;
  std::string origin_;
  std::string other_;
};

// The two request lines end in a newline, so the next line or the outcome can be appended
// directly. kGot and kPosted already hold the request for the target together with its answer.
constexpr char kGetFrom[] = "GET /dir/from\n";
constexpr char kPostFrom[] = "POST /dir/from [a=1 b=2] multipart\n";
constexpr char kGot[] = "GET /dir/to\n=> 200 text/plain; charset=utf-8: got /dir/to";
constexpr char kPosted[] =
    "POST /dir/to [a=1 b=2] multipart\n=> 200 text/xml; charset=windows-1252: posted /dir/to";

TEST_F(RedirectTableTest, EveryStatusMethodAndFormOfLocation) {
  // Every 3xx with a Location is followed; a POST becomes a GET without its
  // body after 301, 302 and 303, and is sent again whole after the others.
  struct Row {
    int status;
    bool post;
    std::string trace;
  };
  const std::string get = std::string(kGetFrom) + kGot;
  const std::string post_kept = std::string(kPostFrom) + kPosted;
  const std::string post_to_get = std::string(kPostFrom) + kGot;
  const std::vector<Row> rows = {
      {300, false, get}, {300, true, post_kept},   {301, false, get}, {301, true, post_to_get},
      {302, false, get}, {302, true, post_to_get}, {303, false, get}, {303, true, post_to_get},
      {304, false, get}, {304, true, post_kept},   {305, false, get}, {305, true, post_kept},
      {306, false, get}, {306, true, post_kept},   {307, false, get}, {307, true, post_kept},
      {308, false, get}, {308, true, post_kept},   {399, false, get}, {399, true, post_kept},
  };
  // All three lead to the same place: "to" replaces the last segment of /dir/from and gives
  // /dir/to.
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"absolute", "@/dir/to"}, {"absolute path", "/dir/to"}, {"relative", "to"}};
  // Ten statuses, two methods and three forms make 60 cases; the 30 GETs run twice, so run() is
  // called 90 times.
  for (const Row& row : rows) {
    for (const auto& [form, location] : forms) {
      const std::string method = row.post ? "POST" : "GET";
      check({std::to_string(row.status) + " " + method + " " + form,
             row.post,
             {{method, "/dir/from", row.status, {location}}},
             row.trace});
    }
  }
}

TEST_F(RedirectTableTest, LocationsMissingOddOrRefused) {
  struct Row {
    std::string what;
    int status;
    std::vector<std::string> locations;
    std::string outcome;  // after the first request, the same for both methods
  };
  const std::string not_parsed = "=> error (302): The redirect target URL could not be parsed: ";
  const std::vector<Row> rows = {
      {"302 without Location", 302, {}, "=> 302 text/html; charset=iso-8859-1: moved"},
      {"302 with an empty Location", 302, {""}, "=> 302 text/html; charset=iso-8859-1: moved"},
      {"301 without Location", 301, {}, "=> 301 text/html; charset=iso-8859-1: moved"},
      {"307 without Location", 307, {}, "=> 307 text/html; charset=iso-8859-1: moved"},
      {"a port out of range",
       302,
       {"https://localhost:99999/dir/to"},
       not_parsed + "Port number was not a decimal number between 0 and 65535"},
      {"a broken IPv6 address", 302, {"https://[::1/dir/to"}, not_parsed + "Bad IPv6 address"},
      {"a scheme that is not one",
       302,
       {"1http://localhost/dir/to"},
       not_parsed + "Unsupported URL scheme"},
      {"an empty host", 302, {"https:///dir/to"}, "=> error (302): Could not resolve host: dir"},
      {"ftp",
       302,
       {"ftp://localhost/dir/to"},
       R"(=> error (302): Protocol "ftp" not supported or disabled in libcurl)"},
      {"file",
       302,
       {"file:///etc/passwd"},
       R"(=> error (302): Protocol "file" not supported or disabled in libcurl)"},
  };
  for (const Row& row : rows) {
    check({row.what + " GET",
           false,
           {{"GET", "/dir/from", row.status, row.locations}},
           kGetFrom + row.outcome});
    check({row.what + " POST",
           true,
           {{"POST", "/dir/from", row.status, row.locations}},
           kPostFrom + row.outcome});
  }
}

TEST_F(RedirectTableTest, HowALocationIsResolved) {
  // Sent on with a 302, so a POST goes on as a GET.
  struct Row {
    std::string what;
    std::vector<std::string> locations;
    std::string rest;  // after the first request
  };
  // "../to" is resolved against the directory /dir/ and gives /to. A fragment is not sent. Of two
  // Locations the first wins; both paths exist as targets, so only the trace shows which one was
  // taken.
  const std::vector<Row> rows = {
      {"a space", {"/dir/t o"}, "GET /dir/t%20o\n=> 200 text/plain; charset=utf-8: got /dir/t%20o"},
      {"a letter beyond ASCII",
       {"/dir/\xc3\xb8"},
       "GET /dir/%c3%b8\n=> 200 text/plain; charset=utf-8: got /dir/%c3%b8"},
      {"a fragment", {"/dir/to#part"}, kGot},
      {"dot segments", {"../to"}, "GET /to\n=> 200 text/plain; charset=utf-8: got /to"},
      {"two Locations", {"/to", "/dir/to"}, "GET /to\n=> 200 text/plain; charset=utf-8: got /to"},
      {"another host", {"@@/dir/to"}, kGot},
  };
  for (const Row& row : rows) {
    // The other name leads to the same server and port, yet a connection belongs to a host name,
    // so a second one is opened.
    const std::size_t connections = row.what == "another host" ? 2 : 1;
    check({row.what + " GET",
           false,
           {{"GET", "/dir/from", 302, row.locations}},
           kGetFrom + row.rest,
           connections});
    check({row.what + " POST",
           true,
           {{"POST", "/dir/from", 302, row.locations}},
           kPostFrom + row.rest,
           connections});
  }
  // A query alone keeps the path: the GET comes back to where it started.
  std::string loop = kGetFrom;
  // One original request and ten followed redirects make eleven lines; the answer to the last
  // would be the eleventh redirect and ends in the error.
  for (int hop = 0; hop < 10; ++hop) loop += "GET /dir/from?x=1\n";
  check({"a query GET",
         false,
         {{"GET", "/dir/from", 302, {"?x=1"}}},
         loop + "=> error (302): Maximum (10) redirects followed"});
  // After the 302 the request is a GET, for which /dir/from has no route here, so it ends in a 404
  // with neither type nor body instead of looping.
  check({"a query POST",
         true,
         {{"POST", "/dir/from", 302, {"?x=1"}}},
         std::string(kPostFrom) + "GET /dir/from?x=1\n=> 404 : "});
  check({"to a 404 GET",
         false,
         {{"GET", "/dir/from", 302, {"/nowhere"}}},
         std::string(kGetFrom) + "GET /nowhere\n=> 404 : "});
}

TEST_F(RedirectTableTest, ChainsLoopsAndTheEleventhRedirect) {
  for (const bool post : {false, true}) {
    const std::string m = post ? "POST" : "GET";
    const std::string sent = post ? m + " %s [a=1 b=2] multipart\n" : m + " %s\n";
    // Gives the expected line for a path with the method unchanged: for a POST, "/b" becomes "POST
    // /b [a=1 b=2] multipart". Hops after a switch to GET are therefore written out by hand.
    const auto line = [&](const std::string& path) {
      std::string text = sent;
      text.replace(text.find("%s"), 2, path);
      return text;
    };
    // Across both names of the server, then through a 302 and a 303.
    check({"chain " + m,
           post,
           {{m, "/dir/from", 307, {"/c2"}},
            {m, "/c2", 308, {"@@/c3"}},
            {m, "/c3", 302, {"@/c4"}},
            {"GET", "/c4", 303, {"/dir/to"}}},
           line("/dir/from") + line("/c2") + line("/c3") + "GET /c4\n" + kGot,
           2});

    std::string loop;
    // Even hops ask for /dir/from and odd ones for /b, so the eleventh request, hop 10, is again
    // for /dir/from.
    for (int hop = 0; hop < 11; ++hop) loop += line(hop % 2 == 0 ? "/dir/from" : "/b");
    check({"two-step loop " + m,
           post,
           {{m, "/dir/from", 307, {"/b"}}, {m, "/b", 307, {"/dir/from"}}},
           loop + "=> error (307): Maximum (10) redirects followed"});

    // A 302 to itself loops only for GET. A POST comes back as a GET and finds no route.
    if (post) {
      check({"loop POST",
             true,
             {{m, "/dir/from", 302, {"/dir/from"}}},
             line("/dir/from") + "GET /dir/from\n=> 404 : "});
    } else {
      std::string self;
      for (int hop = 0; hop < 11; ++hop) self += line("/dir/from");
      check({"loop GET",
             false,
             {{m, "/dir/from", 302, {"/dir/from"}}},
             self + "=> error (302): Maximum (10) redirects followed"});
    }

    // Nobody reads a redirect's body, so it may be cut short; the next hop
    // then needs a connection of its own.
    check({"a redirect cut short " + m,
           post,
           {{m, "/dir/from", 307, {"/dir/to"}, standin::Route::Close::kAfterHalfBody}},
           line("/dir/from") + (post ? kPosted : kGot),
           2});

    // /dir/from, /h1 ... /h10: ten redirects lead to /dir/to; with /h1 as
    // the first hop there are eleven.
    std::vector<Hop> eleven;
    std::string eleven_trace;
    for (int hop = 0; hop < 11; ++hop) {
      const std::string path = hop == 0 ? "/dir/from" : "/h" + std::to_string(hop);
      // Hop 0 sends /dir/from to /h1, hop 9 sends /h9 to /h10, and hop 10 leaves the chain for
      // /dir/to.
      eleven.push_back({m, path, 307, {hop == 10 ? "/dir/to" : "/h" + std::to_string(hop + 1)}});
      eleven_trace += line(path);
    }
    // Drops the first entry and gives the /h1 entry the path /dir/from, so the chain runs
    // /dir/from, /h2 up to /h10. These ten routes redirect once each, and the tenth redirect is
    // still followed.
    std::vector<Hop> ten(eleven.begin() + 1, eleven.end());
    ten.front().path = "/dir/from";
    std::string ten_trace = line("/dir/from");
    for (int hop = 2; hop <= 10; ++hop) ten_trace += line("/h" + std::to_string(hop));
    check({"ten " + m, post, ten, ten_trace + (post ? kPosted : kGot)});
    // The request for /h10 is still sent, but its Location is the eleventh and is not followed, so
    // no line for /dir/to appears.
    check({"eleven " + m, post, eleven,
           eleven_trace + "=> error (307): Maximum (10) redirects followed"});
  }
}

}  // namespace
}  // namespace base
