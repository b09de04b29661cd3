// Tab as a pure step: the line, the cursor and the candidates in; the new
// line, or a listing, or a beep out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tab_printers.h"
#include "vendra-shell/tab_completion.h"

namespace vendra_shell {
namespace {

// The line with "|" marking the cursor.
EditedLine at_bar(std::string marked) {
  const std::size_t cursor = marked.find('|');
  marked.erase(cursor, 1);
  return {.text = marked, .cursor = cursor};
}

const std::vector<std::string> kCommandWords = {
    "help",  "from",   "to",   "loc",     "time", "date", "match", "kolvo", "next",
    "nexts", "status", "drop", "details", "push", "pop",  "all",   "exit"};

TEST(TabCompletionTest, OneTabOnALine) {
  const struct {
    const char* line;
    std::vector<std::string> candidates;
    bool again;
    TabResult result;
  } cases[] = {
      // One candidate: the text before the cursor becomes its name.
      {"from Nø|", {"Nørre Torv"}, false, {.line = at_bar("from Nørre Torv|")}},
      // Whatever the letter case typed, and with the words as typed.
      {"to  north   sq|", {"North Square"}, false, {.line = at_bar("to  North Square|")}},
      // Text after the cursor stays after it.
      {"loc Nø| extra", {"Nørre Torv"}, false, {.line = at_bar("loc Nørre Torv| extra")}},
      {"from Tow|er", {"Tower Hill"}, false, {.line = at_bar("from Tower Hill|er")}},
      // Several: their common prefix is filled in, whole characters only.
      {"from Tow|", {"Tower Hill", "Tower Green"}, false, {.line = at_bar("from Tower |")}},
      {"from Å|", {"Åbakken Nord", "Åbakken Øst"}, false, {.line = at_bar("from Åbakken |")}},
      {"from Bø|", {"Bøgade", "Bøtorv"}, false, {.beep = true}},
      {"from Nø|", {"Nørre Torv", "Nørre Tårn"}, false, {.line = at_bar("from Nørre T|")}},
      // "ø" and "å" share their first byte, which is no prefix of its own.
      {"from N|", {"Nørre Torv", "Nåle"}, false, {.beep = true}},
      // Nothing to fill in: a beep, and the second Tab lists them.
      {"from No|", {"Nørre Torv", "North Square"}, false, {.beep = true}},
      {"from No|", {"Nørre Torv", "North Square"}, true, {.listing = "Nørre Torv\nNorth Square\n"}},
      {"from Tower |",
       {"Tower Hill", "Tower Green", "Tower Pier"},
       true,
       {.listing = "Tower Hill\nTower Green\nTower Pier\n"}},
      // Stops of the same name count once.
      {"to Har|", {"Harbour", "Harbour"}, false, {.line = at_bar("to Harbour|")}},
      // None: a beep, the line unchanged.
      {"from zzz|", {}, false, {.beep = true}},
      {"from zzz|", {}, true, {.beep = true}},
      // Command words: the unique one gets a space after it.
      {"det|", kCommandWords, false, {.line = at_bar("details |")}},
      {"  ex|", kCommandWords, false, {.line = at_bar("  exit |")}},
      {"ne|", kCommandWords, false, {.line = at_bar("next|")}},
      {"next|", kCommandWords, false, {.beep = true}},
      {"next|", kCommandWords, true, {.listing = "next  nexts\n"}},
      {"p|", kCommandWords, true, {.listing = "push  pop\n"}},
      {"x|", kCommandWords, true, {.beep = true}},
      // Beyond the command word, only a place after from, to and loc.
      {"details 1|", kCommandWords, true, {.beep = true}},
      {"from |", {"Nørre Torv"}, false, {.beep = true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(complete_tab(at_bar(c.line), c.candidates, c.again), c.result)
        << c.line << (c.again ? " (again)" : "");
  }
}

TEST(TabCompletionTest, AListingStopsAtTwentyAndSaysHowManyMore) {
  std::vector<std::string> names;
  std::string listed;
  for (int i = 1; i <= 23; ++i) {
    names.push_back("Stop " + std::to_string(i));
    if (i <= 20) listed += "Stop " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(complete_tab(at_bar("loc Stop |"), names, true),
            (TabResult{.listing = listed + "… and 3 more\n"}));
  names.resize(20);
  EXPECT_EQ(complete_tab(at_bar("loc Stop |"), names, true), (TabResult{.listing = listed}));
}

TEST(TabCompletionTest, TheTargetIsTheCommandWordOrThePlaceText) {
  using Kind = TabTarget::Kind;
  const struct {
    const char* line;
    TabTarget target;
  } cases[] = {
      {"|", {.kind = Kind::kCommandWord, .begin = 0, .text = ""}},
      {" fr|om", {.kind = Kind::kCommandWord, .begin = 1, .text = "fr"}},
      {"from  Nørre \t Tor| x", {.kind = Kind::kPlace, .begin = 6, .text = "Nørre Tor"}},
      {"to Harbour |", {.kind = Kind::kPlace, .begin = 3, .text = "Harbour"}},
      {"loc x|", {.kind = Kind::kPlace, .begin = 4, .text = "x"}},
      {"from |", {}},
      {"time 10|", {}},
      {"From Nø|", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tab_target(at_bar(c.line)), c.target) << c.line;
}

}  // namespace
}  // namespace vendra_shell
