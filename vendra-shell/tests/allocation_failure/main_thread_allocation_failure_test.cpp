// The main thread failing an allocation, at every point of a short session:
// a failure while the HTTP layer starts is a failure to start, any other
// ends one command as a failed request of it does, and the session goes on.
// A program of its own, as it replaces the global operator new.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "standin/server.h"
#include "test_support/failing_allocation.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra-shell/settings.h"

namespace vendra_shell {
namespace {

constexpr std::string_view kPlannerPath = "/bin/rest.exe/";
constexpr std::string_view kSession =
    "loc North Square\nfrom North Square\nto Island Quay\ntime 10:00\nnext\ndetails 2\n";

// Output kept in room of its own, so that writing it allocates nothing: a
// string stream's growth would fail too, and silently.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() { setp(room_.data(), room_.data() + room_.size()); }
  std::string text() const { return {pbase(), pptr()}; }

 private:
  std::array<char, 1 << 16> room_{};
};

// Counts the prompts, one flush each.
class PromptCount : public std::streambuf {
 public:
  int count = 0;

 private:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char* /*text*/, std::streamsize size) override { return size; }
  int sync() override {
    ++count;
    return 0;
  }
};

struct SessionRun {
  int status = 0;
  std::string output;
  int prompts = 0;
};

SessionRun run_session(const Settings& settings, long failing_allocation) {
  std::istringstream in{std::string(kSession)};
  auto fixed = std::make_unique<FixedOutput>();
  std::ostream out(fixed.get());
  PromptCount prompts;
  std::ostream prompt_out(&prompts);
  StreamLineSource lines(in, prompt_out);
  test_support::fail_nth_allocation(failing_allocation);
  const int status = run(lines, out, settings);
  test_support::fail_nth_allocation(0);
  return {.status = status, .output = fixed->text(), .prompts = prompts.count};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(MainThreadAllocationFailureTest, EachFailedAllocationEndsOneCommandOrTheStart) {
  standin::Server server;
  const auto xml = [&](std::string_view name, std::string_view query, std::string body) {
    server.add_route({.path = std::string(kPlannerPath) + std::string(name),
                      .query = std::string(query),
                      .headers = {{"Content-Type", "text/xml; charset=utf-8"}},
                      .body = std::move(body)});
  };
  server.add_route({.path = std::string(kPlannerPath)});
  xml("location", "input=North+Square",
      R"(<LocationList><StopLocation name="North Square" x="12565000" y="55673000" id="1"/>)"
      R"(<CoordLocation name="North Square area" x="1" y="2" type="ADR"/></LocationList>)");
  xml("location", "input=Island+Quay",
      R"(<LocationList><StopLocation name="Island Quay" x="1" y="2" id="2"/></LocationList>)");
  xml("trip", "originId=1&destId=2&time=10%3A00",
      R"(<TripList><Trip>)"
      R"(<Leg name="Bus 5A" type="BUS"><Origin name="North Square" type="ST" time="10:15" date="10.07.20"/>)"
      R"(<Destination name="Harbour" type="ST" time="10:31" date="10.07.20"/></Leg>)"
      R"(<Leg name="Bus 350S" type="BUS"><Origin name="Harbour" type="ST" time="10:35" date="10.07.20"/>)"
      R"(<Destination name="Island Quay" type="ST" time="11:05" date="10.07.20"/>)"
      R"(<JourneyDetailRef ref=")" +
          server.origin() + R"(/journey?id=2"/></Leg></Trip></TripList>)");
  server.add_route({.path = "/journey",
                    .query = "id=2",
                    .headers = {{"Content-Type", "text/xml"}},
                    .body = R"(<JourneyDetail>
  <Stop name="Harbour" x="1" y="2" routeIdx="1" depTime="10:35"/>
  <Stop name="Island Quay" x="1" y="2" routeIdx="2" arrTime="11:05" rtArrTime="11:07"/>
  <Note text="Bus"/>
</JourneyDetail>)"});
  const Settings settings{.planner_base_url = server.origin() + std::string(kPlannerPath),
                          .booking_base_url = server.origin() + "/booking/",
                          .extra_ca_pem = server.ca_pem()};

  // The clean run, and what a run may print besides: the commands' fixed
  // failure lines, and the header of any part of the search.
  test_support::fail_allocations_of(std::this_thread::get_id());
  const SessionRun clean = run_session(settings, 0);
  ASSERT_EQ(clean.status, 0);
  ASSERT_NE(clean.output.find("Harbour [10:35] --(Bus)-> [11:05] Island Quay\n"), std::string::npos)
      << clean.output;
  std::set<std::string> allowed;
  for (auto& line : lines_of(clean.output)) allowed.insert(line);
  for (const char* line :
       {"request failed. try again.", "request to server failed. try again.", "unspecified error",
        "specify an origin with the 'from' command before making a search",
        "specify an destination with the 'to' command before making a search",
        "'details' can only be when a search has been made"}) {
    allowed.insert(line);
  }
  for (const char* from : {"North Square", "?"}) {
    for (const char* to : {"Island Quay", "?"}) {
      for (const char* time : {"", " at 10:00"}) {
        allowed.insert(std::string(from) + " -> " + to + time);
      }
    }
  }

  // The n-th allocation of the main thread fails, for every n until two runs
  // in a row are past the session's last.
  int start_failures = 0;
  int command_failures = 0;
  long n = 1;
  for (int clean_runs_in_a_row = 0; clean_runs_in_a_row < 2 && n < 100'000; ++n) {
    const long failures_before = test_support::failed_allocations();
    const SessionRun got = run_session(settings, n);
    const bool injected = test_support::failed_allocations() > failures_before;
    clean_runs_in_a_row = injected ? 0 : clean_runs_in_a_row + 1;
    if (got.status == 1) {
      EXPECT_EQ(got.output, "unable to start the HTTP client\n") << "n = " << n;
      ++start_failures;
      continue;
    }
    ASSERT_EQ(got.status, 0) << "n = " << n;
    EXPECT_EQ(got.prompts, clean.prompts) << "n = " << n << ":\n" << got.output;
    for (const auto& line : lines_of(got.output)) {
      EXPECT_TRUE(allowed.contains(line)) << "n = " << n << ": " << line << "\n" << got.output;
    }
    if (got.output != clean.output) ++command_failures;
  }
  EXPECT_GT(start_failures, 0);
  EXPECT_GT(command_failures, 0);
  std::cout << "swept " << n - 1 << " runs: " << start_failures << " failed to start, "
            << command_failures << " printed otherwise than the clean run\n";
}

}  // namespace
}  // namespace vendra_shell
