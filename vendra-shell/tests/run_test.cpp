/*
 * Feeds whole command sessions to the shell's run loop and compares the complete output, prompts
 * included, with exact strings. The tests cover the connection line drawn from the planner's
 * start-up answer, the splitting of input into words and commands, and the ways a session ends.
 * Most go through session(), which starts a new run on each call against the same server, so
 * routes must be added before the call. The test of an unreachable planner builds its own
 * settings, as it needs other origins and certificates.
 */
#include <sstream>

#include "standin/raw_peer.h"

#include "shell_fixture.h"

namespace vendra_shell_test {
namespace {

using standin::Route;

// Compared byte for byte, so the apostrophe that ends the 'to' line and the blank line at the end
// must stay.
constexpr std::string_view kHelp =
    "1. compose a search using\n - from <location>\n - to <location>'\n - time <HH:MM>\n"
    "2. make the search using 'next'\n3. show journey leg details with 'details <index>'\n\n";

TEST_F(ShellTest, StartUpLineFollowsThePlannersStatusAndTheLoopStarts) {
  struct Case {
    int status;
    std::string_view first_line;
  };
  for (const Case& c : {Case{200, "Connected!\n"}, Case{204, "Connected!\n"},
                        Case{404, "unspecified error\n"}, Case{503, "server error!\n"},
                        Case{500, "server error!\n"}, Case{302, "unspecified error\n"}}) {
    // Same path as the fixture's start-up route, so this answer has to take its place, and that of
    // the previous case, for the status to count.
    planner({.path = std::string(kPlannerPath), .status = c.status, .body = "<html/>"});
    EXPECT_EQ(session("help\n"), std::string(c.first_line) + "> " + std::string(kHelp) + "> ")
        << c.status;
  }
}

TEST_F(ShellTest, RedirectToAnAnswerWith200Connects) {
  // The first line follows the status at the end of the redirect, not the redirect's own.
  planner({.path = std::string(kPlannerPath), .redirect_to = "/elsewhere"});
  planner({.path = "/elsewhere", .status = 200});
  EXPECT_EQ(session(""), "Connected!\n> ");
}

TEST(StartUpTest, UnreachableUntrustedOrCutOffPlannerIsAnUnspecifiedError) {
  standin::Server server;
  server.add_route({.path = "/bin/rest.exe/"});
  // Leaves out extra_ca_pem, so the connection fails on the certificate although the route exists.
  const vendra_shell::Settings untrusted{.planner_base_url = server.origin() + "/bin/rest.exe/",
                                         .booking_base_url = server.origin() + "/api/netbutik/"};
  // Port 1 on loopback has no listener.
  const vendra_shell::Settings closed{.planner_base_url = "https://localhost:1/bin/rest.exe/",
                                      .booking_base_url = "https://localhost:1/api/netbutik/",
                                      .extra_ca_pem = server.ca_pem()};
  // A planner that closes the connection inside its header block.
  const standin::RawPeer cut_off("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n");
  // Passes the peer's CA so that the failure comes from the unfinished header block and not from
  // the certificate.
  const vendra_shell::Settings cut{.planner_base_url = cut_off.origin() + "/bin/rest.exe/",
                                   .booking_base_url = cut_off.origin() + "/api/netbutik/",
                                   .extra_ca_pem = cut_off.ca_pem()};
  for (const auto& settings : {untrusted, closed, cut}) {
    std::istringstream in("pop\n");
    std::ostringstream out;
    vendra_shell::StreamLineSource lines(in, out);
    // A failed start-up check does not change the exit status: the loop still runs to the end of
    // input and returns 0.
    EXPECT_EQ(vendra_shell::run(lines, out, settings), 0);
    EXPECT_EQ(out.str(), "unspecified error\n> not implemented\n> ");
  }
}

TEST_F(ShellTest, LinesAreTrimmedSplitAndDispatchedExactly) {
  int status = -1;
  // The three blank lines print a bare prompt each, which with the prompt for 'nextsx' makes four
  // in a row. The last 'help' prints nothing because 'exit' has already ended the loop, whatever
  // words follow it.
  EXPECT_EQ(session("  help \t\n"
                    "Help\n"
                    "\r\n"
                    "\n"
                    "   \n"
                    "nextsx\n"
                    "pop and more words\n"
                    "\xE3\x80\x80pop\xE3\x80\x80\n"
                    "exit now please\n"
                    "help\n",
                    &status),
            "Connected!\n> " + std::string(kHelp) +
                "> unknown command 'Help'\n"
                "> > > > unknown command 'nextsx'\n"
                "> not implemented\n"
                "> not implemented\n"
                "> ");
  EXPECT_EQ(status, 0);
}

TEST_F(ShellTest, UnicodeWhiteSpaceAndNothingElseSeparatesWords) {
  const struct {
    std::string character;
    bool blank;
  } cases[] = {
      {"\t", true},
      {"\v", true},
      {"\f", true},
      {"\xC2\x85", true},
      {"\xC2\xA0", true},
      {"\xE1\x9A\x80", true},
      {"\xE2\x80\x80", true},
      {"\xE2\x80\x8A", true},
      {"\xE2\x80\xA8", true},
      {"\xE2\x80\xA9", true},
      {"\xE2\x80\xAF", true},
      {"\xE2\x81\x9F", true},
      {"\xE3\x80\x80", true},
      {"\xE2\x80\x8B", false},
      {"\xE1\xA0\x8E", false},
      {"\xEF\xBB\xBF", false},
      {"\xE2\x81\xA0", false},
  };
  for (const auto& c : cases) {
    // The character stands both in front and in the middle. With a tab the front one is trimmed
    // and the other ends the word, leaving 'nextsx'; a character that is no blank keeps the whole
    // line as one word.
    const std::string line = c.character + "nextsx" + c.character + "x";
    const std::string expected =
        c.blank ? "unknown command 'nextsx'\n" : "unknown command '" + line + "'\n";
    EXPECT_EQ(session(line + "\n"), "Connected!\n> " + expected + "> ") << line;
  }
}

TEST_F(ShellTest, EndOfInputEndsTheRunAndALastLineNeedsNoLineFeed) {
  int status = -1;
  EXPECT_EQ(session("pop", &status), "Connected!\n> not implemented\n> ");
  EXPECT_EQ(status, 0);
}

TEST_F(ShellTest, InvalidUtf8IsRefusedAndTheLoopGoesOn) {
  // The check covers the whole line before dispatch: 'pop' is a known command, but the lone lead
  // byte C3 after it still gets the line refused.
  EXPECT_EQ(session("pop \xC3\n\xFF\xFE\npop\n"),
            "Connected!\n> input is not valid UTF-8\n> input is not valid UTF-8\n> "
            "not implemented\n> ");
}

TEST_F(ShellTest, HeaderShowsWhatIsSetAndThePromptTheTripAndStack) {
  // Without words, 'time' and 'date' clear their field. Once the last field is empty the header
  // line disappears, leaving only the prompt.
  EXPECT_EQ(session("time 10:15\n"
                    "date 10.07.20\n"
                    "time\n"
                    "date\n"),
            "Connected!\n"
            "> ? -> ? at 10:15\n"
            "> ? -> ? at 10:15 on 10.07.20\n"
            "> ? -> ? on 10.07.20\n"
            "> > ");
}

}  // namespace
}  // namespace vendra_shell_test
