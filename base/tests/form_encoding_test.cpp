/*
 * Holds form_urlencode to tables of inputs and expected output for its two overloads: one encodes
 * a single text byte by byte, the other encodes the names and values of pairs and joins them with
 * = and &.
 */
#include "base/form_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(FormUrlencode, EncodesEachUtf8ByteOfText) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // A space becomes a plus, so a literal plus has to go out as %2B to stay distinct from it.
  const Case cases[] = {
      {"North Square", "North+Square"},
      {"Rock & Roll", "Rock+%26+Roll"},
      {"Bjørvika", "Bj%C3%B8rvika"},
      {"*-._", "*-._"},
      {"AZaz09", "AZaz09"},
      {"~", "%7E"},
      {"10:15", "10%3A15"},
      {"a+b=c/d?e#f%g'h", "a%2Bb%3Dc%2Fd%3Fe%23f%25g%27h"},
      {"\t\n\x7F", "%09%0A%7F"},
      {"\xFF", "%FF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_urlencode(c.text), c.encoded) << "text: " << c.text;
  }
}

TEST(FormUrlencode, JoinsPairsInTheirOrder) {
  struct Case {
    QueryPairs pairs;
    std::string encoded;
  };
  const Case cases[] = {
      {{{"input", "North Square"}}, "input=North+Square"},
      {{{"originId", "740000001"}, {"destId", "-12"}, {"time", "10:15"}},
       "originId=740000001&destId=-12&time=10%3A15"},
      {{{"input", ""}}, "input="},
      {{{"a b", "c&d=e"}}, "a+b=c%26d%3De"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_urlencode(c.pairs), c.encoded);
  }
}

}  // namespace
}  // namespace base
