#include "base/debug_text.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(DebugText, EscapesWhatCannotStandAsItIs) {
  struct Case {
    std::string text;
    std::string rendered;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"North Square", R"("North Square")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x01\x1B\x7F", R"("\u{1}\u{1b}\u{7f}")"},
      {"it's", R"("it's")"},
      {"Bjørvika", R"("Bjørvika")"},
      {"東京 😀", R"("東京 😀")"},
      // Combining acute accent after an e.
      {"e\xCC\x81", R"("e\u{301}")"},
      // No-break space, ideographic space.
      {"x\xC2\xA0y\xE3\x80\x80", R"("x\u{a0}y\u{3000}")"},
      // Zero-width space, zero-width joiner, byte-order mark.
      {"\xE2\x80\x8B\xE2\x80\x8D\xEF\xBB\xBF", R"("\u{200b}\u{200d}\u{feff}")"},
      // U+0378 is unassigned, U+E000 private use, U+10FFFF a noncharacter.
      {"\xCD\xB8\xEE\x80\x80\xF4\x8F\xBF\xBF", R"("\u{378}\u{e000}\u{10ffff}")"},
      // Next line (a C1 control), line and paragraph separators.
      {"\xC2\x85\xE2\x80\xA8\xE2\x80\xA9", R"("\u{85}\u{2028}\u{2029}")"},
      // A byte that is not UTF-8 shows as the replacement character.
      {"x\xFFz", "\"x\uFFFDz\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debug_text(c.text), c.rendered) << "rendered: " << debug_text(c.text);
  }
}

TEST(DebugText, AppendsToWhatIsThere) {
  std::string out = "name: ";
  append_debug_text(out, "Ål");
  out.append(", ");
  append_debug_text(out, "\"");
  EXPECT_EQ(out, R"(name: "Ål", "\"")");
}

}  // namespace
}  // namespace base
