// Hostile answers and broken networks: every failure is the command's own
// line, the state stays as it was, standard error stays silent and the shell
// goes on.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "file_watch.h"
#include "shell_fixture.h"
#include "test_support/booking_answers.h"

namespace vendra_shell_test {
namespace {

using test_support::available_seats_json;
using test_support::journey_json;
using test_support::search_answer_json;
using test_support::seat_answer_json;

// Where standard error goes outside a capture, and the file a capture
// writes to. Both are opened before main, while the process has one thread:
// a descriptor made later, while servers run, can take a number a server
// thread has just let go, and the thread sanitizer, which does not see every
// call that makes a socket, reports that reuse as a race.
struct CaptureFiles {
  std::FILE* file = std::tmpfile();
  int saved = file != nullptr ? dup(STDERR_FILENO) : -1;
};
const CaptureFiles capture_files;

// What the process writes to standard error (fd 2, from any thread) while
// the capture lasts. Captures reuse one file, so they must not overlap.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    if (capture_files.saved < 0 || ftruncate(fileno(capture_files.file), 0) != 0) return;
    std::rewind(capture_files.file);
    active_ = dup2(fileno(capture_files.file), STDERR_FILENO) >= 0;
  }
  ~StderrCapture() { finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture; what was written, or a note when nothing could be captured.
  std::string finish() {
    if (!active_) return "(standard error could not be captured)";
    active_ = false;
    std::fflush(stderr);
    dup2(capture_files.saved, STDERR_FILENO);
    std::string text;
    std::rewind(capture_files.file);
    char buffer[4096];
    while (const auto got = std::fread(buffer, 1, sizeof buffer, capture_files.file)) {
      text.append(buffer, got);
    }
    return text;
  }

 private:
  bool active_ = false;
};

constexpr std::string_view kStopAnswer =
    R"(<LocationList><StopLocation name="North Square" x="12565000" y="55673000" id="1"/></LocationList>)";
constexpr std::string_view kDetailAnswer =
    R"(<JourneyDetail><Stop name="North Square" x="1" y="2"/><Note text="n"/></JourneyDetail>)";

class WireFaultsTest : public ShellTest {
 protected:
  WireFaultsTest() {
    stop("input=North+Square", "North Square", 1);
    stop("input=Island+Quay", "Island Quay", 2);
    trip_with_details(server_.origin() + "/detail");
    server_.add_route({.path = "/detail", .body = std::string(kDetailAnswer)});
    server_.add_route({.method = "POST",
                       .path = "/api/netbutik/search",
                       .body = search_answer_json({journey_json()})});
    server_.add_route({.path = "/api/netbutik/journeys/4711/17/availableseats",
                       .body = seat_answer_json({available_seats_json(2, 12)})});
  }

  // The trip that the session loads: one leg whose details are at `ref`.
  void trip_with_details(std::string_view ref) {
    planner_xml("trip", "originId=1&destId=2",
                trip_list_xml({leg_xml("Bus 5A", "BUS", "North Square", "10:15", "Island Quay",
                                       "10:45", ref)}));
  }

  // A location answer for `loc Fault`.
  void fault(standin::Route route) {
    route.path = std::string(kPlannerPath) + "location";
    route.query = "input=Fault";
    server_.add_route(std::move(route));
  }

  // Loads a trip, runs `command`, then `status` and a working `loc`; the
  // whole output with the command's reply in the middle. Standard error must
  // stay silent throughout.
  std::string around(std::string_view command) {
    StderrCapture capture;
    auto output = session("from North Square\nto Island Quay\nnext\n" + std::string(command) +
                          "\nstatus\nloc North Square\n");
    EXPECT_EQ(capture.finish(), "") << command;
    return output;
  }

  // The output of around() when the command replies `reply` and changes nothing.
  static std::string around_output(std::string_view reply) {
    const std::string header = "North Square -> Island Quay\n";
    const std::string table = "[1] North Square [10:15] -- Bus 5A -> [10:45] Island Quay";
    return "Connected!\n> North Square -> ?\n> " + header + "> " + table + "\n\n" + header + "T> " +
           std::string(reply) + header + "T> From: North Square\n  To: Island Quay\nTime: --\n" +
           "Date: --\n\nCurrently loaded trip:\n" + table + "\n\n" + header + "T> " +
           "Some(StopLocation { name: \"North Square\", x: 12565000, y: 55673000, id: 1 })\n" +
           header + "T> ";
  }
};

constexpr std::string_view kRequestFailed = "request failed. try again.\n";
constexpr std::string_view kDetailFailed = "request to server failed. try again.\n";
constexpr std::string_view kSeatFailed = "seat request failed\n";

TEST_F(WireFaultsTest, ConnectionClosedMidAnswer) {
  const std::string json = seat_answer_json({available_seats_json(2, 12)});
  const struct {
    const char* name;
    standin::Route route;
    std::string_view command;
    std::string_view reply;
  } cases[] = {
      {"location, after the headers",
       {.path = std::string(kPlannerPath) + "location",
        .query = "input=Fault",
        .body = std::string(kStopAnswer),
        .close = standin::Route::Close::kAfterHeaders},
       "loc Fault",
       kRequestFailed},
      {"location, after half the body",
       {.path = std::string(kPlannerPath) + "location",
        .query = "input=Fault",
        .body = std::string(kStopAnswer),
        .close = standin::Route::Close::kAfterHalfBody},
       "loc Fault",
       kRequestFailed},
      {"details, after the headers",
       {.path = "/detail",
        .body = std::string(kDetailAnswer),
        .close = standin::Route::Close::kAfterHeaders},
       "details 1",
       kDetailFailed},
      {"details, after half the body",
       {.path = "/detail",
        .body = std::string(kDetailAnswer),
        .close = standin::Route::Close::kAfterHalfBody},
       "details 1",
       kDetailFailed},
      {"seats, after half the body",
       {.path = "/api/netbutik/journeys/4711/17/availableseats",
        .body = json,
        .close = standin::Route::Close::kAfterHalfBody},
       "kolvo",
       kSeatFailed},
      {"journey search, after the headers",
       {.method = "POST",
        .path = "/api/netbutik/search",
        .body = search_answer_json({journey_json()}),
        .close = standin::Route::Close::kAfterHeaders},
       "kolvo",
       kRequestFailed},
  };
  for (const auto& c : cases) {
    server_.add_route(c.route);
    EXPECT_EQ(around(c.command), around_output(c.reply)) << c.name;
  }
}

TEST_F(WireFaultsTest, TwentyMegabyteAnswers) {
  constexpr std::size_t kSize = 20 << 20;
  // The first stop, then other locations, long ones, up to the size.
  std::string valid(kStopAnswer.substr(0, kStopAnswer.find("</LocationList>")));
  const std::string other =
      R"(<CoordLocation name=")" + std::string(4000, 'h') + R"(" x="1" y="2" type="ADR"/>)";
  while (valid.size() < kSize) valid += other;
  valid += "</LocationList>";
  fault({.body = std::move(valid)});
  EXPECT_EQ(
      around("loc Fault"),
      around_output(
          "Some(StopLocation { name: \"North Square\", x: 12565000, y: 55673000, id: 1 })\n"));

  std::string block(1 << 16, '\0');
  std::mt19937 random(7);
  for (char& byte : block) byte = static_cast<char>(random());
  std::string garbage;
  while (garbage.size() < kSize) garbage += block;
  fault({.body = std::move(garbage)});
  EXPECT_EQ(around("loc Fault"), around_output(kRequestFailed));
}

TEST_F(WireFaultsTest, RedirectsBeyondTenAndToLocalFilesFail) {
  // /hop/n sends on to /hop/n+1 up to /hop/11, which answers.
  for (int hop = 1; hop <= 10; ++hop) {
    server_.add_route({.path = "/hop/" + std::to_string(hop),
                       .redirect_to = server_.origin() + "/hop/" + std::to_string(hop + 1)});
  }
  server_.add_route({.path = "/hop/11", .body = std::string(kStopAnswer)});
  const std::string found =
      "Some(StopLocation { name: \"North Square\", x: 12565000, y: 55673000, id: 1 })\n";
  fault({.redirect_to = server_.origin() + "/hop/2"});
  EXPECT_EQ(around("loc Fault"), around_output(found)) << "ten redirects";
  fault({.redirect_to = server_.origin() + "/hop/1"});
  EXPECT_EQ(around("loc Fault"), around_output(kRequestFailed)) << "eleven redirects";

  fault({.redirect_to = "file:///etc/passwd"});
  EXPECT_EQ(around("loc Fault"), around_output(kRequestFailed)) << "redirect to /etc/passwd";
  trip_with_details("file:///etc/passwd");
  EXPECT_EQ(around("details 1"), around_output(kDetailFailed)) << "reference to /etc/passwd";

  // Files that would answer well if they were read.
  if (!WatchedFile::supported()) GTEST_SKIP() << "this platform cannot watch a file for reads";
  const WatchedFile location(kStopAnswer);
  const WatchedFile detail(kDetailAnswer);
  ASSERT_TRUE(location.watching() && detail.watching());
  fault({.redirect_to = location.url()});
  EXPECT_EQ(around("loc Fault"), around_output(kRequestFailed)) << "redirect to a file";
  trip_with_details(detail.url());
  EXPECT_EQ(around("details 1"), around_output(kDetailFailed)) << "reference to a file";
  EXPECT_FALSE(location.touched());
  EXPECT_FALSE(detail.touched());
}

TEST_F(WireFaultsTest, CertificatesOfOtherHostsAndExpiredOnesAreRefused) {
  // Every server's authority is trusted, so only the certificates differ:
  // a sound one of a server of its own answers.
  standin::Server sound;
  standin::Server other_host({.cert_host = "elsewhere.invalid"});
  standin::Server expired({.expired = true});
  ASSERT_EQ(sound.start_error() + other_host.start_error() + expired.start_error(), "");
  more_ca_pem_ = sound.ca_pem() + other_host.ca_pem() + expired.ca_pem();
  sound.add_route({.path = "/detail", .body = std::string(kDetailAnswer)});
  trip_with_details(sound.origin() + "/detail");
  EXPECT_EQ(around("details 1"),
            around_output("North Square [10:15] --(Bus)-> [10:45] Island Quay\n"
                          "   | North Square                       --           --\n\n"
                          "[1] North Square [10:15] -- Bus 5A -> [10:45] Island Quay\n\n"));
  for (auto* server : {&other_host, &expired}) {
    server->add_route({.path = "/detail", .body = std::string(kDetailAnswer)});
    trip_with_details(server->origin() + "/detail");
    EXPECT_EQ(around("details 1"), around_output(kDetailFailed));
    EXPECT_TRUE(server->requests().empty());
  }
}

TEST_F(WireFaultsTest, EntityExpansionIsRefusedWithBoundedMemory) {
  // Ten levels of ten: 3 GB of text if it were expanded.
  std::string bomb = "<!DOCTYPE LocationList [\n<!ENTITY e0 \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    bomb += "<!ENTITY e" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) bomb += "&e" + std::to_string(level - 1) + ";";
    bomb += "\">\n";
  }
  bomb += R"(]><LocationList><StopLocation name="&e9;" x="1" y="2" id="3"/></LocationList>)";
  fault({.body = bomb});
  const long before = peak_memory_kib();
  EXPECT_EQ(around("loc Fault"), around_output(kRequestFailed));
  const long after = peak_memory_kib();
  EXPECT_LT(after - before, 256 * 1024) << "peak grew by KiB";
}

TEST_F(WireFaultsTest, DeeplyNestedJsonFailsCleanly) {
  constexpr std::size_t kDepth = 100'000;
  std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  server_.add_route({.path = "/api/netbutik/journeys/4711/17/availableseats", .body = [&] {
                       std::string objects;
                       for (std::size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
                       return objects + "1" + std::string(kDepth, '}');
                     }()});
  EXPECT_EQ(around("kolvo"), around_output(kSeatFailed)) << "seats";
  server_.add_route({.method = "POST", .path = "/api/netbutik/search", .body = arrays});
  EXPECT_EQ(around("kolvo"), around_output(kRequestFailed)) << "journey search";
}

TEST_F(WireFaultsTest, HostileStandardInput) {
  const std::string long_word(1 << 20, 'x');
  std::string input = "from North Square\nto Island Quay\nnext\n";
  input += "loc \xC3\x28 \xFF\n";
  input += std::string("sta\0tus", 7) + "\n";
  input += long_word + "\n";
  input += "loc " + long_word + "\n";
  input += "status";  // no final line feed
  StderrCapture capture;
  const auto output = session(input);
  EXPECT_EQ(capture.finish(), "");

  const std::string header = "North Square -> Island Quay\n";
  const std::string table = "[1] North Square [10:15] -- Bus 5A -> [10:45] Island Quay";
  EXPECT_EQ(output, "Connected!\n> North Square -> ?\n> " + header + "> " + table + "\n\n" +
                        header + "T> input is not valid UTF-8\n" + header + "T> unknown command '" +
                        std::string("sta\0tus", 7) + "'\n" + header + "T> unknown command '" +
                        long_word + "'\n" + header + "T> request failed. try again.\n" + header +
                        "T> From: North Square\n  To: Island Quay\nTime: --\nDate: --\n\n"
                        "Currently loaded trip:\n" +
                        table + "\n\n" + header + "T> ");
}

}  // namespace
}  // namespace vendra_shell_test
