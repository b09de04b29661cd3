// Tab in a running shell: place names come from the planner's location
// search on the shell's own client, each text is searched for once, and a
// search that fails or is cancelled leaves the line as it was.

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cancel_scope.h"
#include "shell_fixture.h"
#include "tab_printers.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell_test {
namespace {

using namespace std::chrono_literals;
using vendra_shell::EditedLine;
using vendra_shell::TabResult;

// A line as typed with the cursor at its end.
EditedLine typed(std::string text) {
  const std::size_t cursor = text.size();
  return {.text = std::move(text), .cursor = cursor};
}

// Before each line it hands over, presses Tab on the given lines and keeps
// what each Tab did, and whether the search watch saw a search.
class TabLines : public vendra_shell::LineSource {
 public:
  struct Turn {
    std::vector<EditedLine> tabs;
    std::optional<std::string> line;
  };

  TabLines(std::vector<Turn> turns, std::ostream& out) : turns_(std::move(turns)), out_(out) {}

  void use_completer(vendra_shell::TabCompleter* completer) override { completer_ = completer; }

  std::optional<std::string> read_line(std::string_view prompt) override {
    out_ << prompt;
    if (next_ == turns_.size() || completer_ == nullptr) return std::nullopt;
    const Turn& turn = turns_[next_++];
    for (const EditedLine& line : turn.tabs) {
      results.push_back(completer_->press_tab(
          line, [this](bool searching) { watched += searching ? "+" : "-"; }));
    }
    return turn.line;
  }

  bool has_completer() const { return completer_ != nullptr; }

  std::vector<TabResult> results;
  std::string watched;  // "+" when a search went out, "-" when it was over

 private:
  std::vector<Turn> turns_;
  std::ostream& out_;
  std::size_t next_ = 0;
  vendra_shell::TabCompleter* completer_ = nullptr;
};

class TabCompleterTest : public ShellTest {
 protected:
  // The whole output of the run; `lines` keeps what the Tabs did.
  std::string run(TabLines& lines, std::ostringstream& out) const {
    vendra_shell::run(lines, out, settings());
    return out.str();
  }

  // The raw queries of the location searches the planner got.
  std::vector<std::string> location_queries() const {
    std::vector<std::string> queries;
    for (const auto& request : server_.requests()) {
      if (request.path == std::string(kPlannerPath) + "location") {
        queries.push_back(request.raw_query);
      }
    }
    return queries;
  }
};

TEST_F(TabCompleterTest, EachPlaceTextIsSearchedForOnceInTheRun) {
  stop("input=N%C3%B8", "Nørre Torv", 1);
  planner_xml("location", "input=Tow",
              R"(<LocationList><StopLocation name="Tower Hill" x="1" y="2" id="3"/>)"
              R"(<CoordLocation name="Tower Bridge" x="1" y="2" type="POI"/>)"
              R"(<StopLocation name="Tower Green" x="1" y="2" id="4"/></LocationList>)");
  std::ostringstream out;
  TabLines lines({{{typed("from Nø"), typed("to  Nø"), typed("from Tow")}, "help"},
                  {{typed("loc Nø"), typed("to Tow"), typed("to Tow")}, std::nullopt}},
                 out);
  run(lines, out);
  EXPECT_EQ(location_queries(), (std::vector<std::string>{"input=N%C3%B8", "input=Tow"}));
  EXPECT_EQ(lines.watched, "+-+-");
  EXPECT_EQ(lines.results, (std::vector<TabResult>{
                               {.line = typed("from Nørre Torv")},
                               {.line = typed("to  Nørre Torv")},
                               {.line = typed("from Tower ")},
                               {.line = typed("loc Nørre Torv")},
                               {.line = typed("to Tower ")},
                               {.line = typed("to Tower ")},
                           }));
  // The shell takes its completer back before it ends.
  EXPECT_FALSE(lines.has_completer());
}

TEST_F(TabCompleterTest, AFailedSearchBeepsLeavesTheLineAndIsTriedAgain) {
  planner_xml("location", "input=Broken", "<html><head>Internal error</head></html>");
  auto cut = standin::Route{.path = std::string(kPlannerPath) + "location",
                            .query = "input=Cut",
                            .body = "<LocationList><StopLocation name=\"Cut\"/></LocationList>",
                            .close = standin::Route::Close::kAfterHalfBody};
  planner(cut);
  planner_xml("location", "input=zzz", "<LocationList/>");
  std::ostringstream out;
  TabLines lines({{{typed("from Broken"), typed("from Broken"), typed("to Cut"), typed("loc zzz"),
                    typed("loc zzz")},
                   std::nullopt}},
                 out);
  run(lines, out);
  EXPECT_EQ(lines.results, std::vector<TabResult>(5, TabResult{.beep = true}));
  // Only an answer is kept: finding nothing is one.
  EXPECT_EQ(location_queries(),
            (std::vector<std::string>{"input=Broken", "input=Broken", "input=Cut", "input=zzz"}));
}

TEST_F(TabCompleterTest, ACancelledSearchLeavesTheLineAndNotTheNextCommand) {
  stop("input=North+Square", "North Square", 1);
  planner({.path = std::string(kPlannerPath) + "location",
           .query = "input=Stalled",
           .respond = [](const standin::RecordedRequest&) {
             // Ctrl-C while the planner holds the search.
             base::cancel_open_scope();
             return standin::Answer{.body = "late", .delay = 60s};
           }});
  std::ostringstream out;
  TabLines lines({{{typed("from Stalled")}, "loc North Square"}}, out);
  EXPECT_EQ(run(lines, out),
            "Connected!\n> Some(StopLocation { name: \"North Square\", x: 12565000, y: 55673000, "
            "id: 1 })\n> ");
  EXPECT_EQ(lines.results, std::vector<TabResult>{TabResult{}});
  EXPECT_EQ(lines.watched, "+-");
}

}  // namespace
}  // namespace vendra_shell_test
