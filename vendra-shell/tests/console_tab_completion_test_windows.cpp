// Tab at a Windows console in a running shell: the console hands over the
// line with the Tab where the cursor was, the shell's completer searches the
// stand-in planner for the place text, and the line as completed is drawn
// again and typed on; a listing is followed by the prompt and the line.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "console_line_reader_windows.h"
#include "scripted_console_windows.h"
#include "shell_fixture.h"

namespace vendra_shell_test {
namespace {

using namespace std::chrono_literals;

std::string stop_list_xml(int count) {
  std::string xml = "<LocationList>";
  for (int i = 1; i <= count; ++i) {
    xml += R"(<StopLocation name="Stop )" + std::to_string(i) + R"(" x="1" y="2" id="3"/>)";
  }
  return xml + "</LocationList>";
}

class ConsoleTabCompletionTest : public ShellTest {
 protected:
  ConsoleTabCompletionTest() {
    stop("input=N%C3%B8", "Nørre Torv", 1);
    planner_xml("location", "input=Tow",
                R"(<LocationList><StopLocation name="Tower Hill" x="1" y="2" id="3"/>)"
                R"(<StopLocation name="Tower Green" x="1" y="2" id="4"/></LocationList>)");
    planner_xml("location", "input=Stop", stop_list_xml(23));
    planner_xml("location", "input=zzz", "<LocationList/>");
    planner_xml("location", "input=Broken", "<html><head>Internal error</head></html>");
    planner({.path = std::string(kPlannerPath) + "location",
             .query = "input=Stalled",
             .respond = [this](const standin::RecordedRequest&) {
               // Ctrl-C while the planner holds the search.
               reader_.load()->interrupt();
               return standin::Answer{.body = "late", .delay = 60s};
             }});
  }

  struct Session {
    std::string output;
    std::vector<std::wstring> given;  // what each read started with
    std::vector<std::string> searched;
  };

  // A shell run on a console answering `steps`, then the end of input.
  Session session(std::vector<Step> steps) {
    const std::size_t requests_before = server_.requests().size();
    std::ostringstream out;
    ScriptedConsole console(std::move(steps), out);
    // No waiting line: every wait is over long before it would show.
    vendra_shell::ConsoleLineReader reader(console, out, 1h);
    console.attach(reader);
    reader_ = &reader;
    vendra_shell::run(reader, out, settings());
    reader_ = nullptr;
    Session result{.output = out.str(), .given = console.given, .searched = {}};
    const auto requests = server_.requests();
    for (std::size_t i = requests_before; i < requests.size(); ++i) {
      if (requests[i].path == std::string(kPlannerPath) + "location") {
        result.searched.push_back(requests[i].raw_query);
      }
    }
    return result;
  }

  std::atomic<vendra_shell::ConsoleLineReader*> reader_ = nullptr;
};

std::string twenty_stops_and_more() {
  std::string listing;
  for (int i = 1; i <= 20; ++i) listing += "Stop " + std::to_string(i) + "\n";
  return listing + "… and 3 more\n";
}

TEST_F(ConsoleTabCompletionTest, TabCompletesPlaceNamesFromTheLocationSearch) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string output;  // after "Connected!\n> "
    std::vector<std::wstring> given;
    std::vector<std::string> searched;
  } cases[] = {
      {"one stop replaces the text",
       {typed(L"to Nø\t")},
       drawn_again(L"to Nørre Torv"),
       {L"", L"to Nørre Torv"},
       {"input=N%C3%B8"}},
      {"several fill in what they share",
       {typed(L"from Tow\t")},
       drawn_again(L"from Tower "),
       {L"", L"from Tower "},
       {"input=Tow"}},
      {"a second Tab lists at most 20, searching nothing",
       {typed(L"loc Stop\t"), typed(L"\t")},
       drawn_again(L"loc Stop ") + drawn_again(L"loc Stop ") + "\n" + twenty_stops_and_more() +
           "> loc Stop ",
       {L"", L"loc Stop ", L"loc Stop "},
       {"input=Stop"}},
      {"no stop beeps",
       {typed(L"loc zzz\t")},
       drawn_again(L"loc zzz") + "\a",
       {L"", L"loc zzz"},
       {"input=zzz"}},
      {"a failed search beeps and is tried again",
       {typed(L"from Broken\t"), typed(L"\t")},
       drawn_again(L"from Broken") + "\a" + drawn_again(L"from Broken") + "\a",
       {L"", L"from Broken", L"from Broken"},
       {"input=Broken", "input=Broken"}},
      {"Ctrl-C during the search leaves the line as it was",
       {typed(L"from Stalled\t")},
       drawn_again(L"from Stalled"),
       {L"", L"from Stalled"},
       {"input=Stalled"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Session result = session(c.steps);
    EXPECT_EQ(result.output, "Connected!\n> " + c.output);
    EXPECT_EQ(result.given, c.given);
    EXPECT_EQ(result.searched, c.searched);
  }
}

}  // namespace
}  // namespace vendra_shell_test
