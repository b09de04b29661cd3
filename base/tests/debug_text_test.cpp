#include "base/debug_text.h"

#include <gtest/gtest.h>

#include <sstream>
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

// Characters on either side of the edges of the properties that decide: a
// character is shown as it is or as \u{...}, never anything between.
TEST(DebugText, EscapesByGeneralCategoryAndGraphemeExtend) {
  struct Case {
    std::string text;
    std::string rendered;
  };
  const Case cases[] = {
      // Combining marks: the last of a block and the letter after it; a spacing
      // mark that extends a grapheme and one that does not; an enclosing mark;
      // a variation selector and the unassigned code point after the last.
      {"\u036F\u0370", R"("\u{36f}Ͱ")"},
      {"\u09BE\u0903", R"("\u{9be}ः")"},
      {"\u20DD\uFF9E", R"("\u{20dd}\u{ff9e}")"},
      {"\U000E01EF\U000E01F0", R"("\u{e01ef}\u{e01f0}")"},
      // Unassigned: after the last letter of a block, after the last character
      // of Unicode 15.0 in a block, after the last ideograph of a range.
      {"\u0377\u0378", R"("ͷ\u{378}")"},
      {"\U0001FAF8\U0001FAF9", R"("🫸\u{1faf9}")"},
      {"\u9FFF\U000323AF\U000323B0", R"("鿿𲎯\u{323b0}")"},
      {"\uFDD0", R"("\u{fdd0}")"},
      // Private use: both ends of the BMP's area, and a supplementary one.
      {"\uE000\uF8FF\uF900", "\"\\u{e000}\\u{f8ff}\uF900\""},
      {"\U000F0000\U0010FFFD", R"("\u{f0000}\u{10fffd}")"},
      // Format characters: soft hyphen beside a symbol, an Arabic number sign,
      // a language tag.
      {"\u00AC\u00AD", R"("¬\u{ad}")"},
      {"\u0600\U000E0001", R"("\u{600}\u{e0001}")"},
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
  // A text longer than the slices it is escaped in, a character across an edge.
  std::string tabs(4095, '\t');
  tabs += "\u00C5";
  std::string rendered = "\"";
  for (int i = 0; i < 4095; ++i) rendered += "\\t";
  rendered += "\u00C5\"";
  append_debug_text(out, tabs);
  EXPECT_EQ(out, R"(name: "Ål", "\"")" + rendered);
}

// The same rendering into a string and into a stream: pieces short and long,
// texts that grow most when escaped, long texts of long characters, and
// numbers written in the room given.
TEST(DebugSink, WritesTheSameIntoAStringAndAStream) {
  const std::string controls(100'000, '\x01');
  std::string control_rendering = "\"";
  for (std::size_t i = 0; i < controls.size(); ++i) control_rendering += "\\u{1}";
  control_rendering += "\"";
  // Long texts are escaped a slice at a time; these have characters across
  // the slices' edges, one of them escaped.
  std::string euros;
  for (int i = 0; i < 2000; ++i) euros += "\u20AC";
  std::string tags = "a";
  std::string tag_rendering = "\"a";
  for (int i = 0; i < 1100; ++i) {
    tags += "\U000E0001";
    tag_rendering += "\\u{e0001}";
  }
  tag_rendering += "\"";
  const auto render = [&](DebugSink& out) {
    out.append("x: ");
    out.append('[');
    for (int i = 0; i < 30'000; ++i) {
      char* at = out.room(12);
      at[0] = '7';
      out.commit(at + 1);
      out.append(", ");
      out.piece_done();
    }
    out.append_quoted(controls);
    out.piece_done();
    out.append_quoted("\xFFtab\t");
    out.append_quoted(euros);
    out.append_quoted(tags);
    out.append(std::string(300'000, 'y'));
    out.append(']');
    out.flush();
  };
  std::string expected = "x: [";
  for (int i = 0; i < 30'000; ++i) expected += "7, ";
  expected += control_rendering + "\"\uFFFDtab\\t\"" + "\"" + euros + "\"" + tag_rendering +
              std::string(300'000, 'y') + "]";

  std::string whole = "before ";
  {
    DebugSink out(whole);
    render(out);
  }
  EXPECT_TRUE(whole == "before " + expected);
  std::ostringstream stream;
  std::string buffer;
  {
    DebugSink out(buffer, stream);
    render(out);
  }
  EXPECT_TRUE(stream.str() == expected);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace base
