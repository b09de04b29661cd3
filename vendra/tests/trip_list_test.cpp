/*
 * Passes small XML answers to decode_trip_list and compares either the whole decoded value or the
 * exact failure message. Tests of good input assert success first, because the assertion ends the
 * test before an absent result is dereferenced and prints the decoder's message. Tests of bad
 * input turn the result into its message with failure_of. Together they fix which names matter,
 * where a field may come from, how empty values are read and which fault is reported, so a change
 * in wording or in the order of checks shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "vendra/xml_decode.h"

namespace vendra {
namespace {

using testing::failure_of;

TEST(TripListDecode, DecodesEveryFieldInDocumentOrder) {
  const auto trips = decode_trip_list(testing::kTripAnswer);
  ASSERT_TRUE(trips) << trips.error().message;

  // The braces nest as trips, then legs. Members left out of an initializer keep their defaults,
  // so the comparison also requires the walking leg to have no notes, reference or messages, and
  // its places no route index or track.
  const TripList expected = {{
      Leg{.name = "IC 841",
          .type = LegType::IC,
          .Origin = {.name = "North Square St.",
                     .type = LocationType::ST,
                     .routeIdx = 12,
                     .time = "10:15",
                     .date = "03.04.24",
                     .track = "5",
                     .rtTime = "10:17",
                     .rtDate = "03.04.24",
                     .rtTrack = std::nullopt},
          .Destination = {.name = "Island Quay St.",
                          .type = LocationType::ST,
                          .routeIdx = 15,
                          .time = "11:02",
                          .date = "03.04.24"},
          .Notes = LegNote{"Bicycles & prams"},
          .JourneyDetailRef = JourneyDetailRef{"https://planner.invalid/bin/rest.exe/"
                                               "journeyDetail?ref=12%2F34&date=03.04.24"},
          .MessageList = MessageList{{.Header = "Works on the line", .Text = "Track 5 is closed"}}},
      Leg{.name = "Walk",
          .type = LegType::WALK,
          .Origin = {.name = "Island Quay St.",
                     .type = LocationType::ST,
                     .time = "11:02",
                     .date = "03.04.24"},
          .Destination = {.name = "Harbour Road 1",
                          .type = LocationType::ADR,
                          .time = "11:10",
                          .date = "03.04.24"}},
  }};
  EXPECT_EQ(*trips, expected);
}

TEST(TripListDecode, ListsTakeEveryChildWhateverItsName) {
  // The root, the trips, the legs and the messages are list entries here, and they decode under
  // names such as Journey, Section and M. Origin, Destination, Header and Text are fields and are
  // found by name, so the second message may give its Text before its Header. The attributes count
  // and first match no field and do not fail the decoding.
  const auto trips = decode_trip_list(R"(<Answer count="2">
    <Journey>
      <Section name="A" type="BUS">
        <Origin name="a" type="POI" time="1" date="2"/><Destination name="b" type="ST" time="3" date="4"/>
      </Section>
    </Journey>
    <Trip>
      <Leg name="B" type="CAR">
        <Origin name="c" type="ST" time="5" date="6"/><Destination name="d" type="ST" time="7" date="8"/>
        <MessageList first="yes"><M><Header>h1</Header><Text>t1</Text></M><Message><Text>t2</Text><Header>h2</Header></Message></MessageList>
      </Leg>
    </Trip>
  </Answer>)");
  ASSERT_TRUE(trips) << trips.error().message;
  ASSERT_EQ(trips->size(), 2u);
  EXPECT_EQ((*trips)[0].at(0).type, LegType::BUS);
  EXPECT_EQ((*trips)[0].at(0).Origin.type, LocationType::POI);
  EXPECT_EQ((*trips)[1].at(0).type, LegType::CAR);
  EXPECT_EQ((*trips)[1].at(0).MessageList,
            (MessageList{{.Header = "h1", .Text = "t1"}, {.Header = "h2", .Text = "t2"}}));
}

TEST(TripListDecode, EmptyRootIsAnEmptyListButATripNeedsLegs) {
  // Text, a comment and an unknown attribute in the root add no trips and are no error.
  const auto empty = decode_trip_list(R"(<TripList a="1"> text <!-- none --> </TripList>)");
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->empty());

  // White space alone does not count as a leg, and a trip, unlike the root, may not be empty.
  EXPECT_EQ(failure_of(decode_trip_list("<TripList><Trip>  </Trip></TripList>")),
            "trip without legs");
}

TEST(TripListDecode, OptionalChildrenAbsentOrEmpty) {
  // The first leg writes its optional attributes as empty strings, the second leaves them out. An
  // empty routeIdx therefore has to be taken as absent before it is parsed as an integer.
  const auto trips = decode_trip_list(R"(<TripList><Trip>
    <Leg name="L" type="S">
      <Origin name="a" type="ST" time="1" date="2" routeIdx="" track="" rtTime="" rtDate="" rtTrack=""/>
      <Destination name="b" type="ST" time="3" date="4"/>
    </Leg>
    <Leg name="M" type="S">
      <Origin name="a" type="ST" time="1" date="2"/><Destination name="b" type="ST" time="3" date="4"/>
      <MessageList/>
    </Leg>
  </Trip></TripList>)");
  ASSERT_TRUE(trips) << trips.error().message;
  const Leg& bare = (*trips)[0][0];
  // The expected value omits routeIdx, track and the three rt fields, so equality holds only if
  // all five decoded as absent.
  EXPECT_EQ(bare.Origin,
            (LegLocation{.name = "a", .type = LocationType::ST, .time = "1", .date = "2"}));
  EXPECT_FALSE(bare.Notes);
  EXPECT_FALSE(bare.JourneyDetailRef);
  EXPECT_FALSE(bare.MessageList);
  const Leg& with_messages = (*trips)[0][1];
  // An empty MessageList element is present with no entries, which differs from the first leg,
  // where the element is missing.
  ASSERT_TRUE(with_messages.MessageList);
  EXPECT_TRUE(with_messages.MessageList->empty());
}

TEST(TripListDecode, LegTypeCodesAreMatchedExactly) {
  // Builds a document that is valid apart from the given type, so any failure comes from the code
  // under test.
  const auto leg_of_type = [](const std::string& type) {
    return "<TripList><Trip><Leg name=\"L\" type=\"" + type +
           R"("><Origin name="a" type="ST" time="1" date="2"/>)"
           R"(<Destination name="b" type="ST" time="3" date="4"/></Leg></Trip></TripList>)";
  };
  const auto ic = decode_trip_list(leg_of_type("IC"));
  ASSERT_TRUE(ic) << ic.error().message;
  // The numeric values follow the order of the codes in the message below: IC is first, at 0, and
  // WALK is thirteenth, at 12. Reordering the enumerators breaks these checks.
  EXPECT_EQ(static_cast<int>((*ic)[0][0].type), 0);
  const auto walk = decode_trip_list(leg_of_type("WALK"));
  ASSERT_TRUE(walk) << walk.error().message;
  EXPECT_EQ(static_cast<int>((*walk)[0][0].type), 12);

  const std::string expected_codes =
      "expected one of IC, LYN, REG, S, TOG, BUS, EXB, NB, TB, F, M, LET, WALK, BIKE, CAR";
  // Case matters, and the message quotes the rejected value as it was written.
  EXPECT_EQ(failure_of(decode_trip_list(leg_of_type("ic"))),
            "unknown code `ic` for field `type`, " + expected_codes);
  EXPECT_EQ(failure_of(decode_trip_list(leg_of_type("TRAM"))),
            "unknown code `TRAM` for field `type`, " + expected_codes);
  // The leading space stays in both the match and the message: attribute values are not trimmed,
  // while text of child elements is.
  EXPECT_EQ(failure_of(decode_trip_list(leg_of_type(" IC"))),
            "unknown code ` IC` for field `type`, " + expected_codes);
  // An empty attribute leaves only optional fields absent. For a required one it is a value like
  // any other, here an unknown code, and not a missing field.
  EXPECT_EQ(failure_of(decode_trip_list(leg_of_type(""))),
            "unknown code `` for field `type`, " + expected_codes);
}

TEST(TripListDecode, LegsThatDoNotFitFail) {
  const std::string origin = R"(<Origin name="a" type="ST" time="1" date="2"/>)";
  const std::string destination = R"(<Destination name="b" type="ST" time="3" date="4"/>)";
  // Each row pairs one leg with the first failure it must give. A field counts as a duplicate even
  // when one value is an attribute and the other a child element, as with name and time. For
  // routeIdx, 65536 is one past the 16-bit maximum and out of range, while a minus sign makes the
  // integer invalid, even in -0.
  const struct {
    std::string leg;
    std::string failure;
  } cases[] = {
      {R"(<Leg type="IC">)" + origin + destination + "</Leg>", "missing field `name`"},
      {R"(<Leg name="L">)" + origin + destination + "</Leg>", "missing field `type`"},
      // Required fields are checked in declaration order.
      {R"(<Leg><Notes text="n"/></Leg>)", "missing field `name`"},
      {R"(<Leg name="L" type="IC">)" + destination + "</Leg>", "missing field `Origin`"},
      {R"(<Leg name="L" type="IC">)" + origin + "</Leg>", "missing field `Destination`"},
      {R"(<Leg name="L" type="IC">)" + origin + origin + destination + "</Leg>",
       "duplicate field `Origin`"},
      {R"(<Leg name="L" type="IC"><name>M</name>)" + origin + destination + "</Leg>",
       "duplicate field `name`"},
      {R"(<Leg name="L" type="IC">)" + origin + destination + "<Notes/></Leg>",
       "missing field `text`"},
      {R"(<Leg name="L" type="IC">)" + origin + destination +
           R"(<Notes text="a"/><Notes text="b"/></Leg>)",
       "duplicate field `Notes`"},
      {R"(<Leg name="L" type="IC">)" + origin + destination + "<JourneyDetailRef/></Leg>",
       "missing field `ref`"},
      {R"(<Leg name="L" type="IC">)" + origin + destination +
           "<MessageList><Message><Header>h</Header></Message></MessageList></Leg>",
       "missing field `Text`"},
      {R"(<Leg name="L" type="IC" Origin="x">)" + origin + destination + "</Leg>",
       "field `Origin` cannot be read from an attribute"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" date="2"/>)" + destination + "</Leg>",
       "missing field `time`"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="st" time="1" date="2"/>)" + destination +
           "</Leg>",
       "unknown code `st` for field `type`, expected one of ST, ADR, POI"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" time="1" date="2" routeIdx="65536"/>)" +
           destination + "</Leg>",
       "integer `65536` out of range for field `routeIdx` (unsigned 16-bit)"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" time="1" date="2" routeIdx="-1"/>)" +
           destination + "</Leg>",
       "invalid integer `-1` for field `routeIdx`"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" time="1" date="2" routeIdx="-0"/>)" +
           destination + "</Leg>",
       "invalid integer `-0` for field `routeIdx`"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" time="1" date="2"><time>3</time></Origin>)" +
           destination + "</Leg>",
       "duplicate field `time`"},
      {R"(<Leg name="L" type="IC"><Origin name="a" type="ST" date="2"><time>3<b/></time></Origin>)" +
           destination + "</Leg>",
       "unexpected element `b` in text field `time`"},
  };
  for (const auto& c : cases) {
    // Each leg is decoded in a document of its own. The expectation does not stop the loop, so one
    // run reports all failing rows, each with its leg.
    EXPECT_EQ(failure_of(decode_trip_list("<TripList><Trip>" + c.leg + "</Trip></TripList>")),
              c.failure)
        << c.leg;
  }
}

TEST(TripListDecode, FieldsMayComeFromChildElementText) {
  // The required name and time arrive as child elements instead of attributes. Surrounding white
  // space is dropped, inner spaces stay and the character entity is resolved.
  const auto trips = decode_trip_list(R"(<TripList><Trip><Leg type="LET">
    <name>
      Light rail &amp; more
    </name>
    <Origin name="a" type="ST" date="2"><time> 10:15 </time><routeIdx>+00065535</routeIdx></Origin>
    <Destination name="b" type="ST" time="3" date="4"><rtTrack/></Destination>
  </Leg></Trip></TripList>)");
  ASSERT_TRUE(trips) << trips.error().message;
  const Leg& leg = (*trips)[0][0];
  EXPECT_EQ(leg.name, "Light rail & more");
  EXPECT_EQ(leg.Origin.time, "10:15");
  // A plus sign and leading zeros are accepted, so the range is judged by the value and not by the
  // number of digits: +00065535 is 65535, the largest that fits.
  EXPECT_EQ(leg.Origin.routeIdx, 65535);
  // Only an empty attribute leaves an optional field absent.
  EXPECT_EQ(leg.Destination.rtTrack, "");
}

}  // namespace
}  // namespace vendra
