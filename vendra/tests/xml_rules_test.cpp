/*
 * Decodes short handwritten answers with decode_location_list and decode_trip_list and compares
 * either the value that comes out or the exact failure text, with its line and column where the
 * XML itself is at fault. Location answers pass through stop_name, which folds success and failure
 * into one string, so a table row needs a single expected text. Trip answers are mostly built by
 * trip_with from one template, then compared with the trips of the unfilled template, which shows
 * that the added markup changed nothing. The tests share no state, and each decodes its own
 * answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "vendra/xml_decode.h"

namespace vendra {
namespace {

using testing::failure_of;

// The name of the single StopLocation an answer decodes to, or the failure.
std::string stop_name(const std::string& answer) {
  // Three results share one string: the stop's name, "failure: " and the decoder's message, or a
  // fixed phrase when the answer decodes to something else. A row that expects a failure must
  // therefore include the prefix, as in "failure: missing field `name`".
  const auto locations = decode_location_list(answer);
  if (!locations) return "failure: " + locations.error().message;
  // The size is tested first because front() on an empty list is undefined; the kind is tested
  // next because std::get throws when the variant holds another alternative.
  if (locations->size() != 1 || !std::holds_alternative<StopLocation>(locations->front())) {
    return "not a single stop";
  }
  return std::get<StopLocation>(locations->front()).name;
}

// The name holds "ø", two bytes in UTF-8. Were the declared ISO-8859-1 obeyed, it would come out
// as two characters; the unknown set would have no decoding at all. The empty string is the case
// without a declaration.
TEST(XmlRules, TextIsUtf8WhateverTheDeclarationSays) {
  for (const char* declaration : {R"(<?xml version="1.0" encoding="ISO-8859-1"?>)",
                                  R"(<?xml version="1.0" encoding="UTF-16"?>)",
                                  R"(<?xml version="1.0" encoding="no-such-set"?>)", ""}) {
    EXPECT_EQ(
        stop_name(
            std::string(declaration) +
            R"(<LocationList><StopLocation name="Kø Strand" x="1" y="2" id="3"/></LocationList>)"),
        "Kø Strand")
        << declaration;
  }
}

// The root element may have any name, here "Anything", and a comment, a processing instruction and
// a document type may precede it. A field can come from an attribute or from a child element:
// n:name gives the name "d" because element prefixes are dropped, while the attribute p:name does
// not count as name, so the field is missing.
TEST(XmlRules, PrologRootNameAndNamespacePrefixes) {
  const struct {
    const char* answer;
    const char* expected;
  } cases[] = {
      {R"(<?xml version="1.0"?><!-- c --><?app data?><!DOCTYPE x SYSTEM "x.dtd">
          <Anything><StopLocation name="a" x="1" y="2" id="3"/></Anything>)",
       "a"},
      // Element names are matched without their prefix, declared or not.
      {R"(<p:LocationList xmlns:p="urn:planner"><p:StopLocation name="b" x="1" y="2" id="3"/></p:LocationList>)",
       "b"},
      {R"(<LocationList><q:StopLocation name="c" x="1" y="2" id="3"/></LocationList>)", "c"},
      {R"(<LocationList><StopLocation x="1" y="2" id="3"><n:name>d</n:name></StopLocation></LocationList>)",
       "d"},
      // Attribute names are matched as written.
      {R"(<LocationList><StopLocation p:name="e" x="1" y="2" id="3"/></LocationList>)",
       "failure: missing field `name`"},
      // Attributes defaulted by a DTD were not written by the planner.
      {R"(<!DOCTYPE LocationList [<!ATTLIST StopLocation name CDATA "dflt">]>
          <LocationList><StopLocation x="1" y="2" id="3"/></LocationList>)",
       "failure: missing field `name`"},
  };
  for (const auto& c : cases) EXPECT_EQ(stop_name(c.answer), c.expected) << c.answer;
}

// Each decoy here would change the result if it were read. "Name" differs from "name" only in
// case, the name "z" and the id 9 sit inside an unknown element, and the StopLocation inside Extra
// would make two locations, which stop_name reports as "not a single stop".
TEST(XmlRules, UnknownAttributesAndElementsAreSkippedWithTheirContent) {
  EXPECT_EQ(stop_name(R"(<LocationList version="2" xsi:schemaLocation="l.xsd">
    stray text
    <StopLocation name="a" x="1" y="2" id="3" extra="1" Name="no">
      loose text
      <Extra kind="1"><x>5</x><name>z</name><StopLocation name="inner"/><Deeper><id>9</id></Deeper></Extra>
      <extra/>
    </StopLocation>
  </LocationList>)"),
            "a");
}

// Blanks are cut from the ends of the gathered value, not from each piece. In the Text element the
// blank that ends the CDATA section stands before "4", and the one after the comment stands before
// "And", so both stay, while the blanks at the outer ends go.
TEST(XmlRules, TextIsTrimmedAndGatheredAcrossReferencesAndCdata) {
  const auto trips = decode_trip_list(R"(<TripList><Trip><Leg name="L" type="IC">
    <Origin name="a" type="ST" time="1" date="2"/><Destination name="b" type="ST" time="3" date="4"/>
    <MessageList>
      <Message>
        <Header>
	  Rail &amp; bus &#x2014; changes &lt;today&gt;  
        </Header>
        <Text>  <![CDATA[<b>Platform</b> ]]>4<!-- note --> &#65;nd &quot;5&apos; </Text>
      </Message>
      <Message><Header>   </Header><Text/></Message>
    </MessageList>
  </Leg></Trip></TripList>)");
  ASSERT_TRUE(trips) << trips.error().message;
  // The second message has a header of blanks alone and an empty Text element. Both give empty
  // strings, and the message still counts, so the list has two entries.
  EXPECT_EQ(*(*trips)[0][0].MessageList,
            (MessageList{{.Header = "Rail & bus \u2014 changes <today>",
                          .Text = "<b>Platform</b> 4 And \"5'"},
                         {.Header = "", .Text = ""}}));
}

// Unlike element text, an attribute value is not trimmed: the blank at each end of the name must
// still be there once the references have been replaced.
TEST(XmlRules, AttributeValuesKeepTheirBlanksAndResolveReferences) {
  EXPECT_EQ(
      stop_name(
          R"(<LocationList><StopLocation name=" Tom &amp; Jerry&#39;s &#x263A; " x="1" y="2" id="3"/></LocationList>)"),
      " Tom & Jerry's \u263A ");
}

// The failure names the reference as the answer wrote it. In the nested case a is 10 characters, b
// would be 100 and c 1000; the message names c, the outermost, since no replacement text is looked
// into.
TEST(XmlRules, OnlyPredefinedEntitiesAndCharacterReferencesResolve) {
  const struct {
    const char* answer;
    const char* failure;
  } cases[] = {
      {R"(<LocationList><StopLocation name="a&nbsp;b" x="1" y="2" id="3"/></LocationList>)",
       "undefined entity `nbsp` in field `name`"},
      // Declared ones are not expanded either.
      {R"(<!DOCTYPE LocationList [<!ENTITY stop "Quay">]>
<LocationList><StopLocation name="&stop;" x="1" y="2" id="3"/></LocationList>)",
       "undefined entity `stop` in field `name`"},
      {R"(<!DOCTYPE LocationList [
  <!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
]>
<LocationList><StopLocation name="&c;" x="1" y="2" id="3"/></LocationList>)",
       "undefined entity `c` in field `name`"},
      // With an external DTD the parser would skip the reference silently.
      {R"(<!DOCTYPE LocationList SYSTEM "http://planner.invalid/l.dtd">
<LocationList><StopLocation x="1" y="2" id="3"><name>a&nbsp;b</name></StopLocation></LocationList>)",
       "undefined entity `nbsp` in field `name`"},
      {R"(<!DOCTYPE LocationList SYSTEM "http://planner.invalid/l.dtd">
<LocationList><StopLocation name="a&nbsp;b" x="1" y="2" id="3"/></LocationList>)",
       "undefined entity `nbsp` in field `name`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(decode_location_list(c.answer)), c.failure) << c.answer;
  }
}

// A trip answer with each "@slot@" filled in: empty unless given, except for
// the leg's name.
std::string trip_with(std::vector<std::pair<std::string, std::string>> slots) {
  std::string text = R"(@prolog@<TripList@root@>@list_text@<Trip>
  <Leg name="@leg_name@" type="IC"@leg@>@leg_content@
    <Origin name="a" type="ST" time="1" date="2"@origin@/>
    <Destination name="b" type="ST" time="3" date="4"/>
    <MessageList><Message><Header>@header@</Header><Text>T</Text></Message></MessageList>
  </Leg>
</Trip></TripList>)";
  // The defaults must follow the caller's slots. Filling a slot removes its marker, so a later
  // value for the same name finds nothing to replace; placed first, the default "L" would win over
  // a given leg_name.
  slots.emplace_back("leg_name", "L");
  for (const char* slot :
       {"prolog", "root", "list_text", "leg", "leg_content", "origin", "header"}) {
    // An empty value takes out a marker that no caller filled. Left in place, a marker such as the
    // one inside the Leg tag would make the answer malformed.
    slots.emplace_back(slot, "");
  }
  // The first value given for a slot fills it.
  for (const auto& [name, value] : slots) {
    // The sign at both ends keeps "@leg@" from matching within "@leg_name@" or "@leg_content@".
    const std::string marker = "@" + name + "@";
    // A name given twice, or one the template does not have, is passed over silently, so a
    // misspelt slot leaves the answer unchanged.
    if (const auto at = text.find(marker); at != std::string::npos) {
      text.replace(at, marker.size(), value);
    }
  }
  return text;
}

// Whether a reference matters depends on where it stands: the name and Header elements inside
// Extra are skipped although fields elsewhere bear those names, and &raw; in a CDATA section is
// plain text. Faults of form still fail in skipped parts. With standalone="yes" and no
// declaration, an undefined entity is such a fault, reported at the start of the tag, column 3.
TEST(XmlRules, UndefinedEntitiesFailOnlyInValuesThatAreRead) {
  const auto plain = decode_trip_list(trip_with({}));
  ASSERT_TRUE(plain) << plain.error().message;
  const struct {
    std::vector<std::pair<std::string, std::string>> slots;
    const char* failure;  // null: decodes to the same trips as without the slots
  } cases[] = {
      // Skipped with what holds them.
      {{{"root", R"( note="a&nbsp;b")"}}, nullptr},
      {{{"leg", R"( operator="&company; &amp; sons")"}}, nullptr},
      {{{"leg", R"( p:name="&nbsp;")"}}, nullptr},
      {{{"list_text", "before &nbsp; after"}}, nullptr},
      {{{"leg_content", "stray &nbsp;text"}}, nullptr},
      {{{"leg_content",
         R"(<Extra kind="&a;">&b;<Deeper note="&c;"><name>&d;</name><Header>&e;</Header></Deeper></Extra>)"}},
       nullptr},
      {{{"leg_content", "<p:Remark>&copy;&amp;&#65;<![CDATA[&raw;]]></p:Remark>"}}, nullptr},
      {{{"prolog", R"(<!DOCTYPE TripList SYSTEM "trip.dtd">)"},
        {"leg_content", "<Extra note='&nbsp;'>&nbsp;</Extra>"}},
       nullptr},
      {{{"prolog", "<!DOCTYPE TripList [<!ELEMENT Extra ANY>]>"}, {"leg", R"( note="&nbsp;")"}},
       nullptr},
      // Read: the value would lose the reference's text.
      {{{"leg_name", "a&nbsp;b"}}, "undefined entity `nbsp` in field `name`"},
      {{{"origin", R"( track="&nbsp;")"}}, "undefined entity `nbsp` in field `track`"},
      {{{"origin", R"( routeIdx="1&zero;")"}}, "undefined entity `zero` in field `routeIdx`"},
      {{{"header", "Works &ndash; today"}}, "undefined entity `ndash` in field `Header`"},
      {{{"leg_content", "<JourneyDetailRef><ref>&url;</ref></JourneyDetailRef>"}},
       "undefined entity `url` in field `ref`"},
      {{{"prolog", R"(<!DOCTYPE TripList SYSTEM "trip.dtd">)"}, {"leg_name", "&nbsp;"}},
       "undefined entity `nbsp` in field `name`"},
      // Still refused whole: not well-formed.
      {{{"leg_content", "<Extra>&nbsp</Extra>"}},
       "XML error at line 2, column 39: not well-formed (invalid token)"},
      {{{"leg_content", "<Extra><b></Extra>"}}, "XML error at line 2, column 39: mismatched tag"},
      {{{"leg", R"( note="&#xD800;")"}},
       "XML error at line 2, column 33: reference to invalid character number"},
      {{{"prolog", R"(<?xml version="1.0" standalone="yes"?>)"}, {"leg", R"( note="&nbsp;")"}},
       "XML error at line 2, column 3: undefined entity"},
  };
  for (const auto& c : cases) {
    const std::string answer = trip_with(c.slots);
    const auto trips = decode_trip_list(answer);
    if (c.failure == nullptr) {
      // A failed decode holds no trips to compare, so this ends the whole test at that row; a
      // mismatch below lets the remaining rows run.
      ASSERT_TRUE(trips) << answer << "\n" << trips.error().message;
      EXPECT_EQ(*trips, *plain) << answer;
    } else {
      EXPECT_EQ(failure_of(trips), c.failure) << answer;
    }
  }
}

// A document type declaration is checked and otherwise skipped: what it
// declares is neither expanded nor applied.
TEST(XmlRules, EntitiesTheDoctypeDeclaresAreReferencesLikeAnyOther) {
  const auto plain = decode_trip_list(trip_with({}));
  ASSERT_TRUE(plain) << plain.error().message;
  // Declares the entity that most rows refer to. Its text, "Harbour", must not turn up in any
  // result: a field that is read fails with the entity's name instead.
  constexpr const char* kStop = R"(<!DOCTYPE TripList [ <!ENTITY stop "Harbour"> ]>)";
  const struct {
    std::vector<std::pair<std::string, std::string>> slots;
    const char* failure;  // null: decodes to the same trips as without the slots
  } cases[] = {
      {{{"prolog", kStop}}, nullptr},
      {{{"prolog", kStop}, {"leg", R"( note="&stop;")"}}, nullptr},
      {{{"prolog", kStop}, {"leg_content", "<Extra>&stop;<name>&stop;</name></Extra>"}}, nullptr},
      {{{"prolog", kStop}, {"list_text", "&stop;"}}, nullptr},
      {{{"prolog", R"(<?xml version="1.0" standalone="yes"?>)"
                   R"(<!DOCTYPE TripList [<!ENTITY nbsp "&#160;">]>)"},
        {"leg", R"( note="&nbsp;")"}},
       nullptr},
      {{{"prolog", R"(<!DOCTYPE TripList [
  <!ENTITY % pe "<!ENTITY stop 'Harbour'>"> %pe;
  <!ENTITY logo SYSTEM "logo.png" NDATA png><!NOTATION png SYSTEM "image/png">
  <!ELEMENT Leg (Origin, Destination, (Notes | MessageList)*)><!ELEMENT Header (#PCDATA)>
  <!ATTLIST Leg type (IC | REG) #REQUIRED note CDATA "&stop; &#65;">
  <!-- ]> --><?app ]>?>
]>)"},
        {"leg", R"( note="&stop;")"}},
       nullptr},
      {{{"prolog", kStop}, {"leg_name", "&stop;"}}, "undefined entity `stop` in field `name`"},
      {{{"prolog", kStop}, {"header", "&stop;"}}, "undefined entity `stop` in field `Header`"},
      {{{"prolog", kStop}, {"origin", R"( track="1&stop;")"}},
       "undefined entity `stop` in field `track`"},
      // Nothing is read from a parameter entity, and one that none declares
      // changes nothing; an entity it might have declared is still undefined.
      {{{"prolog", "<!DOCTYPE TripList [ %ext; ]>"}}, nullptr},
      {{{"prolog", "<!DOCTYPE TripList [ %ext; ]>"}, {"leg", R"( note="&stop;")"}}, nullptr},
      {{{"prolog", "<!DOCTYPE TripList [ %ext; ]>"}, {"leg_name", "&stop;"}},
       "undefined entity `stop` in field `name`"},
      // An entity with an external identifier is refused in an attribute
      // value, one that is unparsed everywhere, even where nothing is read.
      {{{"prolog", R"(<!DOCTYPE TripList [<!ENTITY logo SYSTEM "logo.png">]>)"},
        {"leg", R"( note="&logo;")"}},
       "XML error at line 2, column 33: reference to external entity in attribute"},
      {{{"prolog", R"(<!DOCTYPE TripList [<!ENTITY logo SYSTEM "logo.png">]>)"},
        {"leg_content", "<Extra>&logo;</Extra>"}},
       nullptr},
      {{{"prolog", R"(<!DOCTYPE TripList [<!ENTITY logo SYSTEM "logo.png" NDATA png>]>)"},
        {"leg_content", "<Extra>&logo;</Extra>"}},
       "XML error at line 2, column 34: reference to binary entity"},
      // The declarations must still be well-formed.
      {{{"prolog", R"(<!DOCTYPE TripList [ <!ENTITY stop "Harbour> ]>)"}},
       "XML error at line 1, column 1: unclosed token"},
      {{{"prolog", R"(<!DOCTYPE TripList [ <!ENTITY stop "%pe;"> ]>)"}},
       "XML error at line 1, column 37: illegal parameter entity reference"},
      {{{"prolog", R"(<!DOCTYPE TripList [ <!ENTITY stop "a&b"> ]>)"}},
       "XML error at line 1, column 40: not well-formed (invalid token)"},
      {{{"prolog", R"(<!DOCTYPE TripList [ <!ELEMENT Leg (a|b,c)> ]>)"}},
       "XML error at line 1, column 40: syntax error"},
  };
  for (const auto& c : cases) {
    const std::string answer = trip_with(c.slots);
    const auto trips = decode_trip_list(answer);
    if (c.failure == nullptr) {
      ASSERT_TRUE(trips) << answer << "\n" << trips.error().message;
      EXPECT_EQ(*trips, *plain) << answer;
    } else {
      EXPECT_EQ(failure_of(trips), c.failure) << answer;
    }
  }
}

// Reading ends with the root's end tag, so trailers that would be faults earlier on, even bytes
// that are not UTF-8, do no harm. The reader by itself reports text there as junk after the
// document element.
TEST(XmlRules, NothingAfterTheRootElementIsRead) {
  for (const char* trailer : {"<Second/>", "</Other>", "garbage <<< &bogus;", "<StopLocation",
                              "\xff\xfe not even UTF-8"}) {
    EXPECT_EQ(
        stop_name(
            std::string(
                R"(<LocationList><StopLocation name="a" x="1" y="2" id="3"/></LocationList>)") +
            trailer),
        "a")
        << trailer;
  }
  // The root closes itself, so the Trip behind it adds nothing. An empty list is a success, unlike
  // an answer with no element at all, which fails.
  const auto empty_root = decode_trip_list("<TripList/><Trip>junk");
  ASSERT_TRUE(empty_root) << empty_root.error().message;
  EXPECT_TRUE(empty_root->empty());
}

// Lines and columns count from 1. When the input runs out, the place is just past its last
// character: the 16 characters of <TripList><Trip> give column 17. A mismatched end tag is placed
// at its name, after the "</", so column 19, and a duplicate attribute at the second name, column
// 31.
TEST(XmlRules, MalformedDocumentsFail) {
  const struct {
    const char* answer;
    const char* failure;
  } cases[] = {
      {"", "XML error at line 1, column 1: no element found"},
      {"  \n ", "XML error at line 2, column 2: no element found"},
      {R"(<?xml version="1.0"?><!-- only a comment -->)",
       "XML error at line 1, column 45: no element found"},
      {"just text", "XML error at line 1, column 1: syntax error"},
      {"<TripList><Trip></TripList>", "XML error at line 1, column 19: mismatched tag"},
      {"<TripList><Trip>", "XML error at line 1, column 17: no element found"},
      {R"(<TripList><Trip><Leg name="a" name="b"/></Trip></TripList>)",
       "XML error at line 1, column 31: duplicate attribute"},
      {"<TripList>\n<Trip x=1/></TripList>",
       "XML error at line 2, column 9: not well-formed (invalid token)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(decode_trip_list(c.answer)), c.failure) << c.answer;
  }
}

}  // namespace
}  // namespace vendra
