// Ctrl-C at a terminal: it cancels exactly the running command, whenever it
// comes between the line being read and the command's end; the command says
// "request cancelled" instead of its failure line and changes nothing.

#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cancel_scope.h"
#include "shell_fixture.h"
#include "test_support/booking_answers.h"

namespace vendra_shell_test {
namespace {

using namespace std::chrono_literals;

// Lines as typed at a terminal, with Ctrl-C pressed as soon as the line at
// one index has been taken, before its command starts.
class CtrlCLines : public vendra_shell::LineSource {
 public:
  CtrlCLines(std::vector<std::string> lines, std::optional<std::size_t> ctrl_c_after,
             std::ostream& out)
      : lines_(std::move(lines)), ctrl_c_after_(ctrl_c_after), out_(out) {}

  std::optional<std::string> read_line(std::string_view prompt) override {
    out_ << prompt;
    if (next_ == lines_.size()) return std::nullopt;
    if (next_ == ctrl_c_after_) base::cancel_open_scope();
    return lines_[next_++];
  }

 private:
  std::vector<std::string> lines_;
  std::optional<std::size_t> ctrl_c_after_;
  std::ostream& out_;
  std::size_t next_ = 0;
};

class CancelTest : public ShellTest {
 protected:
  CancelTest() {
    stop("input=North+Square", "North Square", 1);
    stop("input=Island+Quay", "Island Quay", 2);
    planner_xml("trip", "originId=1&destId=2",
                trip_list_xml({leg_xml("IC 12", "IC", "North Square", "10:15", "Island Quay",
                                       "10:45", server_.origin() + "/detail")}));
    server_.add_route({.path = "/detail",
                       .body = R"(<JourneyDetail><Stop name="North Square" x="1" y="2"/>)"
                               R"(</JourneyDetail>)"});
    server_.add_route({.method = "POST",
                       .path = "/api/netbutik/search",
                       .body = test_support::search_answer_json({test_support::journey_json()})});
    server_.add_route(
        {.path = "/api/netbutik/journeys/4711/17/availableseats",
         .body = test_support::seat_answer_json({test_support::available_seats_json(2, 12)})});
  }

  // A route that holds its request and presses Ctrl-C once it has it.
  void stall(standin::Route route) {
    route.respond = [](const standin::RecordedRequest&) {
      base::cancel_open_scope();
      return standin::Answer{.body = "late", .delay = 60s};
    };
    server_.add_route(std::move(route));
  }

  // Loads a trip, runs `command` (Ctrl-C right after it when `at_once`), then
  // `status` and `next` again.
  std::string around(const std::string& command, bool at_once) {
    std::ostringstream out;
    CtrlCLines lines({"from North Square", "to Island Quay", "next", command, "status", "next"},
                     at_once ? std::optional<std::size_t>(3) : std::nullopt, out);
    vendra_shell::run(lines, out, settings());
    return out.str();
  }

  static std::string around_output(std::string_view reply) {
    const std::string header = "North Square -> Island Quay\n";
    const std::string table = "[1] North Square [10:15] -- IC 12 -> [10:45] Island Quay";
    return "Connected!\n> North Square -> ?\n> " + header + "> " + table + "\n\n" + header + "T> " +
           std::string(reply) + header + "T> From: North Square\n  To: Island Quay\n" +
           "Time: --\nDate: --\n\nCurrently loaded trip:\n" + table + "\n\n" + header + "T> " +
           table + "\n\n" + header + "T> ";
  }
};

TEST_F(CancelTest, CtrlCWhileTheServiceHoldsTheRequest) {
  stall({.path = std::string(kPlannerPath) + "location", .query = "input=Stalled"});
  stall({.path = "/detail"});
  stall({.method = "POST", .path = "/api/netbutik/search"});
  for (const std::string command : {"loc Stalled", "details 1", "match", "kolvo"}) {
    EXPECT_EQ(around(command, false), around_output("request cancelled\n")) << command;
  }
}

// The answer comes at once, but Ctrl-C was pressed while the service made
// it: the command ends whether the transfer or the reading of its text
// notices first, even inside one 32 MB attribute value.
TEST_F(CancelTest, CtrlCWhileALongAnswerIsRead) {
  const auto answered_after_ctrl_c = [](std::string body) {
    return [body = std::move(body)](const standin::RecordedRequest&) {
      base::cancel_open_scope();
      return standin::Answer{.body = body};
    };
  };
  const std::string long_name(std::size_t{32} << 20, 'n');
  server_.add_route(
      {.path = std::string(kPlannerPath) + "location",
       .query = "input=Long",
       .respond = answered_after_ctrl_c(R"(<LocationList><StopLocation name=")" + long_name +
                                        R"(" x="1" y="2" id="3"/></LocationList>)")});
  server_.add_route({.path = "/detail",
                     .respond = answered_after_ctrl_c(R"(<JourneyDetail><Stop name=")" + long_name +
                                                      R"(" x="1" y="2"/><Note text="n"/>)"
                                                      R"(</JourneyDetail>)")});
  for (const std::string command : {"loc Long", "details 1"}) {
    EXPECT_EQ(around(command, false), around_output("request cancelled\n")) << command;
  }
}

TEST_F(CancelTest, CtrlCBeforeTheFirstRequestStillCancelsTheCommand) {
  for (const std::string command :
       {"loc North Square", "next", "nexts", "details 1", "match", "kolvo"}) {
    EXPECT_EQ(around(command, true), around_output("request cancelled\n")) << command;
  }
  // Without a request to cancel, the command runs as ever.
  EXPECT_EQ(around("pop", true), around_output("not implemented\n"));
}

TEST_F(CancelTest, StartUpDoesNotWaitForTheBody) {
  planner({.path = std::string(kPlannerPath),
           .body = "<html>a body that never comes</html>",
           .close = standin::Route::Close::kHoldBody});
  EXPECT_EQ(session("loc North Square\n"),
            "Connected!\n> Some(StopLocation { name: \"North Square\", x: 12565000, y: 55673000, "
            "id: 1 })\n> ");
}

}  // namespace
}  // namespace vendra_shell_test
