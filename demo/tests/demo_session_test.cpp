#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "demo/sample_network.h"
#include "standin/server.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra-shell/settings.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Lines from a stream, noting where in the output each command's reply
// begins, so that the replies can be told apart afterwards.
class MarkedLines : public vendra_shell::LineSource {
 public:
  MarkedLines(std::istream& in, std::ostringstream& out) : lines_(in, out), out_(out) {}

  std::optional<std::string> read_line(std::string_view prompt) override {
    prompt_starts_.push_back(static_cast<std::size_t>(out_.tellp()));
    prompts_.emplace_back(prompt);
    return lines_.read_line(prompt);
  }

  // The output after each prompt up to the next prompt, the search header
  // that precedes it included.
  std::vector<std::string> replies() const {
    const std::string text = out_.str();
    std::vector<std::string> replies;
    for (std::size_t i = 0; i + 1 < prompt_starts_.size(); ++i) {
      const std::size_t begin = prompt_starts_[i] + prompts_[i].size();
      replies.push_back(text.substr(begin, prompt_starts_[i + 1] - begin));
    }
    return replies;
  }

  const std::vector<std::string>& prompts() const { return prompts_; }

 private:
  vendra_shell::StreamLineSource lines_;
  std::ostringstream& out_;
  std::vector<std::size_t> prompt_starts_;
  std::vector<std::string> prompts_;
};

// The standard library's regular expressions on every platform: GoogleTest's
// own regex matchers fall back to a simple syntax without brackets on Windows.
MATCHER_P(ContainsStdRegex, pattern, "") { return std::regex_search(arg, std::regex(pattern)); }

// Lines of the form " 2 | Central Station ...", as `details` prints stops.
std::size_t stop_lines(const std::string& reply) {
  static const std::regex kStopLine(R"((^|\n)[ 0-9]{2} \| )");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(reply.begin(), reply.end(), kStopLine), {}));
}

// Leg tables: lines of a first leg, "[1] ...".
std::size_t tables(const std::string& reply) {
  std::size_t count = reply.starts_with("[1] ") ? 1 : 0;
  for (std::size_t at = reply.find("\n[1] "); at != std::string::npos;
       at = reply.find("\n[1] ", at + 1)) {
    ++count;
  }
  return count;
}

class DemoSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.start_error(), "");
    demo::add_sample_network(server_);
  }

  // Runs the commands, then `exit`; one reply per command.
  std::vector<std::string> run(const std::vector<std::string>& commands) {
    std::string input;
    for (const std::string& command : commands) input += command + "\n";
    input += "exit\n";
    std::istringstream in(input);
    std::ostringstream out;
    MarkedLines lines(in, out);
    const vendra_shell::Settings settings{
        .planner_base_url = server_.origin() + "/bin/rest.exe/",
        .booking_base_url = server_.origin() + "/api/netbutik/",
        .extra_ca_pem = server_.ca_pem(),
    };
    EXPECT_EQ(vendra_shell::run(lines, out, settings), 0);
    output_ = out.str();
    prompts_ = lines.prompts();
    std::vector<std::string> replies = lines.replies();
    EXPECT_EQ(replies.size(), commands.size());
    replies.resize(commands.size());
    return replies;
  }

  standin::Server server_;
  std::string output_;
  std::vector<std::string> prompts_;
};

// The tour of the README, then a two-leg train trip, through every command
// that talks to the services.
TEST_F(DemoSessionTest, TheTourRunsThroughEveryCommandWithoutAFailure) {
  const std::vector<std::string> commands = {
      "loc Nør", "from Nør",  "to Harbour", "time 10:00",  "date 10.07.20", "nexts",
      "next",    "details 1", "match",      "kolvo",       "push",          "to Island",
      "next",    "details 1", "all",        "status",      "from Airport",  "time 10:07",
      "next",    "details 1", "match",      "loc Harbour",
  };
  const std::vector<std::string> replies = run(commands);
  const auto reply = [&](std::size_t index) { return replies[index]; };

  EXPECT_THAT(output_, StartsWith("Connected!\n"));
  for (const char* failure :
       {"request failed", "seat request failed", "unable to find matching journey",
        "no trips satisfied", "no journey details", "request to server failed", "unknown command",
        "specify an", "None"}) {
    EXPECT_THAT(output_, Not(HasSubstr(failure)));
  }

  EXPECT_THAT(reply(0), StartsWith("Some(StopLocation { name: \"Nørre Torv\", x: 4509800, "
                                   "y: 7741200, id: 7400102 })\n"));
  // nexts: several tables, each followed by a blank line, the first loaded.
  EXPECT_THAT(reply(5), StartsWith("[1]  Nørre Torv [10:10] -- RE 14 -> [10:25] Harbour\n\n"));
  EXPECT_GE(tables(reply(5)), 3u);
  EXPECT_THAT(reply(6), StartsWith("[1]  Nørre Torv [10:10] -- RE 14 -> [10:25] Harbour\n\n"));

  EXPECT_THAT(reply(7), StartsWith("Nørre Torv [10:10] --(Re)-> [10:25] Harbour\n"
                                   " 0 | Park & Ride West   "));
  EXPECT_EQ(stop_lines(reply(7)), 4u);
  EXPECT_THAT(reply(7), HasSubstr("\n 1 | Nørre Torv               ~10:09~ 10:10 ~10:10~ 10:11\n"));
  EXPECT_THAT(reply(7), HasSubstr("\n\n[1]  Nørre Torv [10:10] -- RE 14 -> [10:25] Harbour\n\n"));

  EXPECT_THAT(reply(8), ContainsStdRegex("^Journey \\{ id: [0-9]+, search_id: [0-9]+, "));
  EXPECT_THAT(reply(8), HasSubstr("departure_date: 2020-07-10T10:10:00+02:00, status: "));
  EXPECT_THAT(reply(8), HasSubstr(" }\n12 seat(s) in class 2\n0 seat(s) in class 1\n"));

  EXPECT_THAT(reply(9),
              ContainsStdRegex("^Journey \\{ id: [0-9]+, .* \\}\n\\[AvailableSeats \\{ "));
  EXPECT_THAT(reply(9), HasSubstr("available_seats: 0,"));

  // push carries on from Harbour at the arrival time: one saved search.
  EXPECT_EQ(reply(10), "Harbour -> ? at 10:25 on 10.07.20\n");
  EXPECT_EQ(prompts_[11], "1> ");
  EXPECT_THAT(reply(12), StartsWith("[1] Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"));
  EXPECT_EQ(prompts_[13], "T1> ");
  EXPECT_THAT(reply(13), StartsWith("Harbour [10:35] --(Bus)-> [11:05] Island Quay\n"));
  EXPECT_EQ(stop_lines(reply(13)), 3u);
  EXPECT_THAT(reply(14), StartsWith("[1]  Nørre Torv [10:10] -- RE 14 -> [10:25] Harbour\n"));
  EXPECT_THAT(reply(15), StartsWith("From: Harbour\n  To: Island Quay\nTime: 10:25\n"
                                    "Date: 10.07.20\n\nCurrently loaded trip:\n"
                                    "[1] Harbour [10:35] -- Bus 350S -> [11:05] Island Quay\n\n"));

  // A trip that starts by train and goes on by bus matches as one journey.
  EXPECT_THAT(reply(18), StartsWith("[1] Airport [10:07] -- IC 21    -> [10:40] Harbour\n"
                                    "[2] Harbour [10:55] -- Bus 350S -> [11:25] Island Quay\n\n"));
  EXPECT_THAT(reply(19), StartsWith("Airport [10:07] --(IC)-> [10:40] Harbour\n"));
  EXPECT_EQ(stop_lines(reply(19)), 3u);
  EXPECT_THAT(reply(20), HasSubstr("departure_date: 2020-07-10T10:07:00+02:00, status: "));
  EXPECT_THAT(reply(20), HasSubstr("line_name: \"Bus 350S\""));
  EXPECT_THAT(reply(20),
              ContainsStdRegex("\n[0-9]+ seat\\(s\\) in class 2\n[0-9]+ seat\\(s\\) in class 1\n"));

  EXPECT_THAT(reply(21), StartsWith("Some(StopLocation { name: \"Harbour\", "));
}

}  // namespace
