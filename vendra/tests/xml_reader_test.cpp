// The XML reader on its own: its events and faults, the same however the
// text is cut.

#include "xml/xml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendra::xml {
namespace {

// The events as one text: <name a=[value]{&undefined}>, </name>, text as it
// comes, {&entity}, <?target|data?>; then OK, or the fault's place and
// phrase.
class Record final : public Handler {
 public:
  std::string events;

  // Appended piece by piece: gcc 12 at -O3 warns falsely (-Wrestrict) on a
  // literal joined to a temporary string.
  bool start_element(std::string_view name, std::span<const Attribute> attributes) override {
    append({"<", name});
    for (const Attribute& a : attributes) {
      append({" ", a.name, "=[", a.value, "]"});
      if (!a.undefined_entity.empty()) append({"{&", a.undefined_entity, "}"});
    }
    events += ">";
    return true;
  }
  bool end_element(std::string_view name) override {
    append({"</", name, ">"});
    return true;
  }
  bool text(std::string_view text) override {
    events += text;
    return true;
  }
  bool entity_reference(std::string_view name) override {
    append({"{&", name, "}"});
    return true;
  }
  bool processing_instruction(std::string_view target, std::string_view data) override {
    append({"<?", target, "|", data, "?>"});
    return true;
  }

 private:
  void append(std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) events += piece;
  }
};

// The text read in pieces of `step` bytes (whole when 0), or cut once at
// `cut` (when not 0).
std::string read(std::string_view text, std::size_t step, std::size_t cut = 0) {
  Record record;
  Reader reader(record);
  if (cut != 0) {
    reader.feed(text.substr(0, cut));
    reader.feed(text.substr(cut));
  } else if (step == 0) {
    reader.feed(text);
  } else {
    for (std::size_t from = 0; from < text.size(); from += step) {
      reader.feed(text.substr(from, step));
    }
  }
  if (reader.finish()) return record.events + " OK";
  const ReadError* error = reader.error();
  return record.events + " " + std::to_string(error->line) + ":" + std::to_string(error->column) +
         " " + error->message;
}

// `text` `count` times.
std::string times(std::string_view text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

TEST(XmlReaderTest, EventsAndFaultsAreTheSameHoweverTheTextIsCut) {
  const std::string e_acute = times("\xC3\xA9", 300);
  const std::string u_umlaut = times("\xC3\xBC", 40);
  const struct {
    std::string text;
    std::string outcome;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"x\" standalone=\"no\" ?><!-- c --><?app data?>"
       "<!DOCTYPE x SYSTEM \"x.dtd\">\n<A a=\"1 &amp; 2&#x41;\" b='\"x\"\ny' c=\"&nbsp;z\">"
       "te&lt;xt&#65;&#x263A;<![CDATA[<b>]]>\r\n]]\r><?pi a\r\nb?>&foo;K\xC3\xB8<B/>x]y]]z</A>",
       "<?app|data?><A a=[1 & 2A] b=[\"x\" y] c=[z]{&nbsp}>te<xtA\xE2\x98\xBA<b>\n]]\n"
       "><?pi|a\nb?>{&foo}K\xC3\xB8<B></B>x]y]]z</A> OK"},
      // Line ends (2.11), then attribute-value normalisation (3.3.3); a
      // character reference is not normalised.
      {"<a b=\"x\r\ny\rz\r\t\n\" c=\"&#9;&#10;&#13;\">x\r\ny\rz\r</a>",
       "<a b=[x y z   ] c=[\t\n\r]>x\ny\nz\n</a> OK"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", "<a></a> OK"},
      {"<a:b xmlns:a=\"u\" \xC3\xA9=\"1\"><\xE4\xB8\xAD/></a:b>",
       "<a:b xmlns:a=[u] \xC3\xA9=[1]><\xE4\xB8\xAD></\xE4\xB8\xAD></a:b> OK"},
      {"<!DOCTYPE L [\n  <!ENTITY a \"aa\"><!ENTITY b \"&a;&a;\"><!ENTITY % pe \"x\"> %pe;\n"
       "  <!ELEMENT x (a,(b|c)*,d?)+><!ELEMENT y (#PCDATA|a|b)*>\n"
       "  <!ATTLIST x a CDATA #IMPLIED b (x|y) \"x\" c NOTATION (n) #REQUIRED>\n"
       "  <!NOTATION n PUBLIC \"p\"><!-- ] > --><?pi ]>?>\n]>\n<L n=\"&b;\"/>",
       "<?pi|]>?><L n=[]{&b}></L> OK"},
      {"<a/>\n<!-- after --><?pi?> ", "<a></a><?pi|?> OK"},
      // Faults, where the parser the answers were read with before put them.
      {"<T><Trip></T>", "<T><Trip> 1:12 mismatched tag"},
      {"<T><Trip>", "<T><Trip> 1:10 no element found"},
      {"<T><L name=\"a\" name=\"b\"/></T>", "<T> 1:16 duplicate attribute"},
      {"<T>\n<Trip x=1/></T>", "<T>\n 2:9 not well-formed (invalid token)"},
      {"just text", " 1:1 syntax error"},
      {"  \n ", " 2:2 no element found"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><a>\n  <L n=\"&nbsp;\"/></a>",
       "<a>\n   2:3 undefined entity"},
      {"<a>&#xD800;</a>", "<a> 1:4 reference to invalid character number"},
      {"<a>&#x110000;</a>", "<a> 1:4 reference to invalid character number"},
      {"<a>\xEF\xBF\xBE</a>", "<a> 1:4 not well-formed (invalid token)"},
      {"<a>\x01</a>", "<a> 1:4 not well-formed (invalid token)"},
      {"<a>]]></a>", "<a> 1:6 not well-formed (invalid token)"},
      {"<a b=\"x<y\"/>", " 1:8 not well-formed (invalid token)"},
      {"<a>&nbsp</a>", "<a> 1:9 not well-formed (invalid token)"},
      {"<a><!-- a -- b --></a>", "<a> 1:13 not well-formed (invalid token)"},
      {"<a><?xml version=\"1.0\"?></a>", "<a> 1:4 XML or text declaration not at start of entity"},
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", " 1:33 XML declaration not well-formed"},
      {"<a><![CDATA[x</a>", "<a> 1:18 unclosed CDATA section"},
      {"<a b=\"x", " 1:1 unclosed token"},
      {"<a>x</a>junk", "<a>x</a> 1:9 junk after document element"},
      {"<!DOCTYPE a [<!ENTITY x \"%p;\">]><a/>", " 1:26 illegal parameter entity reference"},
      // A default may name only an entity declared before it, unless a
      // parameter entity or an external subset could declare it.
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&x;\">]><a/>", " 1:35 undefined entity"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&x;\"><!ENTITY x \"y\">]><a/>",
       " 1:35 undefined entity"},
      {"<!DOCTYPE a [<!ENTITY x \"y\"><!ATTLIST a b CDATA \"&x;&lt;\">]><a b=''/>",
       "<a b=[]></a> OK"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&x;\"> %p;]><a/>", "<a></a> OK"},
      {"<!DOCTYPE a SYSTEM \"a.dtd\" [<!ATTLIST a b CDATA \"&x;\">]><a/>", "<a></a> OK"},
      {"<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>", " 1:30 syntax error"},
      // Columns count characters, however long the line.
      {"<a b=\"" + e_acute + "\" c=1/>", " 1:311 not well-formed (invalid token)"},
      {"<a b=\"" + e_acute + "\">\r\n" + u_umlaut + "&</a>",
       "<a b=[" + e_acute + "]>\n" + u_umlaut + " 2:42 not well-formed (invalid token)"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"e\" NDATA n>]><a>&e;</a>",
       "<a> 1:49 reference to binary entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read(c.text, 0), c.outcome);
    for (const std::size_t step : {1u, 2u, 3u, 7u})
      EXPECT_EQ(read(c.text, step), c.outcome) << step;
    for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
      ASSERT_EQ(read(c.text, 0, cut), c.outcome) << "cut at " << cut;
    }
  }
}

// A handler that has decided stops the reading at once.
TEST(XmlReaderTest, AHandlerThatSaysNoStopsTheReading) {
  class StopAtB final : public Handler {
   public:
    bool start_element(std::string_view name, std::span<const Attribute>) override {
      return name != "b";
    }
    bool end_element(std::string_view) override { return true; }
    bool text(std::string_view) override { return true; }
    bool entity_reference(std::string_view) override { return true; }
  } handler;
  Reader reader(handler);
  EXPECT_FALSE(reader.feed("<a><b/>"));
  EXPECT_TRUE(reader.stopped());
  EXPECT_FALSE(reader.feed("</junk>"));
  EXPECT_TRUE(reader.finish());
  EXPECT_EQ(reader.error(), nullptr);
}

// Nesting costs no stack, and a token of any length read in small pieces
// is carried, not read again.
TEST(XmlReaderTest, DeepNestingAndLongTokensInSmallPieces) {
  std::string deep;
  for (int i = 0; i < 100'000; ++i) deep += "<e>";
  for (int i = 0; i < 100'000; ++i) deep += "</e>";
  Record record;
  Reader reader(record);
  EXPECT_TRUE(reader.feed(deep));
  EXPECT_TRUE(reader.finish());

  const std::string value(std::size_t{4} << 20, 'v');
  const std::string text = "<a b=\"" + value + "\"><!--" + value + "--></a>";
  Record pieces;
  Reader cut(pieces);
  for (std::size_t from = 0; from < text.size(); from += 100) cut.feed(text.substr(from, 100));
  EXPECT_TRUE(cut.finish());
  EXPECT_EQ(pieces.events, "<a b=[" + value + "]></a>");
}

// A repeated name is found among any number of attributes, and the first
// one that repeats is the one reported, wherever the two stand.
TEST(XmlReaderTest, TheFirstRepeatedAttributeAmongMany) {
  struct Case {
    std::size_t count;
    // Attribute `at` takes the name of attribute `copies`, which is before it.
    std::vector<std::pair<std::size_t, std::size_t>> repeats;
  };
  const Case cases[] = {
      {5, {}},
      {5, {{4, 0}}},
      {100, {}},
      {100, {{99, 0}}},
      {100, {{50, 49}, {60, 1}}},
      {5'000, {}},
      {5'000, {{4'999, 0}}},
      {5'000, {{3'000, 2}, {2'000, 1'999}}},
      {100'000, {}},
      {100'000, {{99'999, 99'998}, {70'000, 5}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.count; ++i)
      names.push_back(std::string("n").append(std::to_string(i)));
    std::size_t first = c.count;
    for (const auto& [at, copies] : c.repeats) {
      names[at] = names[copies];
      first = std::min(first, at);
    }
    std::string text = "<r";
    std::size_t column = 0;
    for (std::size_t i = 0; i < c.count; ++i) {
      text += ' ';
      if (i == first) column = text.size() + 1;
      text += names[i] + "=''";
    }
    text += "/>";
    Record record;
    Reader reader(record);
    reader.feed(text);
    const bool read = reader.finish();
    const std::string outcome =
        read ? "OK" : std::to_string(reader.error()->column) + " " + reader.error()->message;
    EXPECT_EQ(outcome, first == c.count ? "OK" : std::to_string(column) + " duplicate attribute")
        << c.count << " attributes";
  }
}

// Within a long token or a long run of text the reader asks the handler
// every few hundred kilobytes whether to go on, and stops when told not to.
TEST(XmlReaderTest, ALongScanAsksWhetherToGoOn) {
  class Asked final : public Handler {
   public:
    explicit Asked(std::size_t answers_yes) : answers_yes_(answers_yes) {}
    std::size_t asked = 0;
    std::size_t elements = 0;
    bool start_element(std::string_view, std::span<const Attribute>) override {
      ++elements;
      return true;
    }
    bool end_element(std::string_view) override { return true; }
    bool text(std::string_view) override { return true; }
    bool entity_reference(std::string_view) override { return true; }
    bool proceed() override { return ++asked <= answers_yes_; }

   private:
    std::size_t answers_yes_;
  };
  const std::string long_run(std::size_t{4} << 20, 'v');
  // A token is asked about however it arrives; a run of text or of markup
  // in small pieces is looked at between them by the caller.
  struct Case {
    std::string text;
    bool in_small_pieces;
  };
  const Case cases[] = {
      {"<a b=\"" + long_run + "\"/>", true},
      {"<a><!--" + long_run + "--></a>", true},
      {"<a><![CDATA[" + long_run + "]]></a>", true},
      {"<a><?pi " + long_run + "?></a>", true},
      {"<a>" + long_run + "</a>", false},
      {"<a>" + times("<b/>", std::size_t{1} << 20) + "</a>", false},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    for (const std::size_t piece : {text.size(), std::size_t{16} << 10}) {
      if (piece != text.size() && !c.in_small_pieces) continue;
      const std::string name =
          std::string(text.substr(0, 10)) + ", pieces of " + std::to_string(piece);
      Asked yes(1000);
      Reader all(yes);
      for (std::size_t from = 0; from < text.size(); from += piece) {
        all.feed(text.substr(from, piece));
      }
      EXPECT_TRUE(all.finish()) << name;
      EXPECT_GE(yes.asked, 8U) << name;

      // Told no at the first question, it reads no further.
      Asked no(0);
      Reader stopped(no);
      for (std::size_t from = 0; from < text.size(); from += piece) {
        stopped.feed(text.substr(from, piece));
      }
      EXPECT_TRUE(stopped.finish()) << name;
      EXPECT_TRUE(stopped.stopped()) << name;
      EXPECT_EQ(no.asked, 1U) << name;
      EXPECT_LT(no.elements, std::size_t{1} << 20) << name;
    }
  }
}

}  // namespace
}  // namespace vendra::xml
