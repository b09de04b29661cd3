// The main thread failing an allocation, at every point of a short session:
// a failure while the HTTP layer starts is a failure to start, any other
// ends one command as a failed request of it does, and the session goes on.
// A program of its own, as it replaces the global operator new.
#include <gtest/gtest.h>

#include <array>
#include <functional>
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
#include "test_support/booking_answers.h"
#include "test_support/failing_allocation.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra-shell/settings.h"

namespace vendra_shell {
namespace {

constexpr std::string_view kPlannerPath = "/bin/rest.exe/";
constexpr std::string_view kBookingPath = "/api/netbutik/";

// Output kept in room of its own, so that writing it allocates nothing: a
// string stream's growth would fail too, and silently.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() { setp(room_.data(), room_.data() + room_.size()); }
  std::string text() const { return {pbase(), pptr()}; }

 private:
  std::array<char, std::size_t{2} << 20> room_{};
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

SessionRun run_session(std::string_view session, const Settings& settings,
                       long failing_allocation) {
  std::istringstream in{std::string(session)};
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

// The fixed failure lines of the commands that the sessions run.
const std::set<std::string, std::less<>> kFailureLines = {
    "request failed. try again.",
    "request to server failed. try again.",
    "seat request failed",
    "unspecified error",
    "specify an origin with the 'from' command before making a search",
    "specify an destination with the 'to' command before making a search",
    "'details' can only be when a search has been made",
    "store a trip with the 'next' command before attempting a match",
    "unable to find matching journey",
    "no journeys found",
};

struct SweepCounts {
  long runs = 0;
  int start_failures = 0;
  int changed_outputs = 0;
};

// The stand-in planner and booking service, and sessions against them with
// the n-th allocation of the main thread failing, for every n until two runs
// in a row are past the session's last. A run fails to start, or prints as
// many prompts as the clean run and lines of the clean run, fixed failure
// lines, and the header of any part of the search: no line is cut short.
class MainThreadAllocationFailureTest : public ::testing::Test {
 protected:
  MainThreadAllocationFailureTest() {
    server_.add_route({.path = std::string(kPlannerPath)});
    planner_xml(
        "location", "input=North+Square",
        R"(<LocationList><StopLocation name="North Square" x="12565000" y="55673000" id="1"/>)"
        R"(<CoordLocation name="North Square area" x="1" y="2" type="ADR"/></LocationList>)");
    planner_xml("location", "input=Island+Quay",
                R"(<LocationList><StopLocation name="Island Quay" x="1" y="2" id="2"/>)"
                R"(</LocationList>)");
    planner_xml("trip", "originId=1&destId=2&time=10%3A00",
                R"(<TripList><Trip><Leg name="Bus 5A" type="BUS">)"
                R"(<Origin name="North Square" type="ST" time="10:15" date="10.07.20"/>)"
                R"(<Destination name="Harbour" type="ST" time="10:31" date="10.07.20"/></Leg>)"
                R"(<Leg name="Bus 350S" type="BUS">)"
                R"(<Origin name="Harbour" type="ST" time="10:35" date="10.07.20"/>)"
                R"(<Destination name="Island Quay" type="ST" time="11:05" date="10.07.20"/>)"
                R"(<JourneyDetailRef ref=")" +
                    server_.origin() + R"(/journey?id=2"/></Leg></Trip></TripList>)");
    server_.add_route({.path = "/journey",
                       .query = "id=2",
                       .headers = {{"Content-Type", "text/xml"}},
                       .body = R"(<JourneyDetail>
  <Stop name="Harbour" x="1" y="2" routeIdx="1" depTime="10:35"/>
  <Stop name="Island Quay" x="1" y="2" routeIdx="2" arrTime="11:05" rtArrTime="11:07"/>
  <Note text="Bus"/>
</JourneyDetail>)"});
    server_.add_route({.method = "POST",
                       .path = std::string(kBookingPath) + "search",
                       .body = test_support::search_answer_json({long_journey_json()})});
    server_.add_route(
        {.path = std::string(kBookingPath) + "journeys/4711/17/availableseats",
         .body = test_support::seat_answer_json({test_support::available_seats_json(2, 12),
                                                 test_support::available_seats_json(1, 3)})});
    test_support::fail_allocations_of(std::this_thread::get_id());
  }

  // A journey whose rendering is written in pieces: two long texts, the
  // second needing more room once the first went out.
  static std::string long_journey_json() {
    std::string json = test_support::journey_json(17, 4711, "2020-07-10T10:15:00+02:00");
    for (const auto& [text, length] :
         {std::pair<std::string_view, std::size_t>{"Plan ahead.", 100'000},
          {"Bikes ride free", 200'000}}) {
      json.insert(json.find(text) + text.size(), length, 'x');
    }
    return json;
  }

  void planner_xml(std::string_view name, std::string_view query, std::string body) {
    server_.add_route({.path = std::string(kPlannerPath) + std::string(name),
                       .query = std::string(query),
                       .headers = {{"Content-Type", "text/xml; charset=utf-8"}},
                       .body = std::move(body)});
  }

  Settings settings() const {
    return {.planner_base_url = server_.origin() + std::string(kPlannerPath),
            .booking_base_url = server_.origin() + std::string(kBookingPath),
            .extra_ca_pem = server_.ca_pem()};
  }

  // From the `first` allocation of the session on.
  SweepCounts sweep(std::string_view session, long first = 1) const {
    const Settings settings = this->settings();
    const SessionRun clean = run_session(session, settings, 0);
    EXPECT_EQ(clean.status, 0);
    const std::vector<std::string> clean_lines = lines_of(clean.output);
    std::set<std::string, std::less<>> allowed(clean_lines.begin(), clean_lines.end());
    allowed.insert(kFailureLines.begin(), kFailureLines.end());
    for (const char* from : {"North Square", "?"}) {
      for (const char* to : {"Island Quay", "?"}) {
        for (const char* time : {"", " at 10:00"}) {
          allowed.insert(std::string(from) + " -> " + to + time);
        }
      }
    }

    SweepCounts counts;
    long n = first;
    for (int clean_runs_in_a_row = 0; clean_runs_in_a_row < 2 && n < 100'000; ++n) {
      const long failures_before = test_support::failed_allocations();
      const SessionRun got = run_session(session, settings, n);
      const bool injected = test_support::failed_allocations() > failures_before;
      clean_runs_in_a_row = injected ? 0 : clean_runs_in_a_row + 1;
      if (got.status == 1) {
        EXPECT_EQ(got.output, "unable to start the HTTP client\n") << "n = " << n;
        ++counts.start_failures;
        continue;
      }
      EXPECT_EQ(got.status, 0) << "n = " << n;
      EXPECT_EQ(got.prompts, clean.prompts) << "n = " << n << ":\n" << got.output;
      for (const auto& line : lines_of(got.output)) {
        EXPECT_TRUE(allowed.contains(line)) << "n = " << n << ": " << line << "\n" << got.output;
      }
      if (got.output != clean.output) ++counts.changed_outputs;
    }
    counts.runs = n - first;
    return counts;
  }

  standin::Server server_;
};

TEST_F(MainThreadAllocationFailureTest, EachFailedAllocationEndsOneCommandOrTheStart) {
  const SweepCounts counts = sweep(
      "loc North Square\nfrom North Square\nto Island Quay\ntime 10:00\nnext\n"
      "details 2\n");
  EXPECT_GT(counts.start_failures, 0);
  EXPECT_GT(counts.changed_outputs, 0);
  std::cout << counts.runs << " runs: " << counts.start_failures << " failed to start, "
            << counts.changed_outputs << " printed otherwise than the clean run\n";
}

// The seat commands write a long journey in pieces as its rendering is made,
// from room taken before the first: a failure never cuts its line short.
TEST_F(MainThreadAllocationFailureTest, ASeatCommandEndsOnALineOfItsOwn) {
  // The commands before them have their allocations failed in the test
  // above; this sweep starts a little before the seat commands' first.
  constexpr std::string_view kBefore = "from North Square\nto Island Quay\ntime 10:00\nnext\n";
  const long before_start = test_support::allocations_of_thread();
  run_session(kBefore, settings(), 0);
  const long before = test_support::allocations_of_thread() - before_start;
  const SweepCounts counts = sweep(std::string(kBefore) + "kolvo\nmatch\n", before - 10);
  EXPECT_GT(counts.changed_outputs, 0);
  std::cout << counts.runs << " runs: " << counts.changed_outputs
            << " printed otherwise than the clean run\n";
}

}  // namespace
}  // namespace vendra_shell
