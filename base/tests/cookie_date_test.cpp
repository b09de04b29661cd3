#include "cookie_date.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cookie_store.h"

namespace base {
namespace {

TEST(CookieDateTest, CivilDatesCountFromTheEpoch) {
  struct Case {
    std::int64_t year;
    int month, day, hour, minute, second;
    CookieTime expected;
  };
  const std::vector<Case> cases = {
      {1970, 1, 1, 0, 0, 0, 0},
      {1969, 12, 31, 23, 59, 59, -1},
      {1994, 11, 6, 8, 49, 37, 784111777},
      {2000, 2, 29, 0, 0, 0, 951782400},
      {2000, 3, 1, 0, 0, 0, 951868800},
      {2038, 1, 19, 3, 14, 8, 2147483648},
      {1601, 1, 1, 0, 0, 0, -11644473600},
      {1900, 3, 1, 0, 0, 0, -2203891200},
      {9999, 12, 31, 23, 59, 59, 253402300799},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(civil_to_cookie_time(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

struct Date {
  std::int64_t year;
  int month, day, hour, minute, second;
};

TEST(CookieDateTest, TheAlgorithmReadsWhatItsGrammarAllows) {
  struct Case {
    std::string text;
    std::optional<Date> date;  // nothing: the algorithm fails
  };
  const std::vector<Case> cases = {
      // The three forms that servers send.
      {"Sun, 06 Nov 1994 08:49:37 GMT", Date{1994, 11, 6, 8, 49, 37}},
      {"Sunday, 06-Nov-94 08:49:37 GMT", Date{1994, 11, 6, 8, 49, 37}},
      {"Sun Nov  6 08:49:37 1994", Date{1994, 11, 6, 8, 49, 37}},
      // Tokens in any order; the first that fits each field counts.
      {"1994 08:49:37 Nov 6", Date{1994, 11, 6, 8, 49, 37}},
      {"6 Nov 1994 08:49:37 7 Dec 1995 09:00:00", Date{1994, 11, 6, 8, 49, 37}},
      // Once the time is found, a second one is read as the day of month.
      {"08:49:37 10:11:12 Nov 1994", Date{1994, 11, 10, 8, 49, 37}},
      // Time zones and names of days are ignored.
      {"Sun, 06 Nov 1994 08:49:37 +0100", Date{1994, 11, 6, 8, 49, 37}},
      {"Sun, 06 Nov 1994 08:49:37 PST", Date{1994, 11, 6, 8, 49, 37}},
      {"06 Nov 1994 08:49:37 UTC+5", Date{1994, 11, 6, 8, 49, 37}},
      // Months by their first three letters in any case, whatever follows.
      {"06 NOVEMBER 1994 08:49:37", Date{1994, 11, 6, 8, 49, 37}},
      {"06 novxyz 1994 08:49:37", Date{1994, 11, 6, 8, 49, 37}},
      {"06 No 1994 08:49:37", std::nullopt},
      // Two-digit years: 70 to 99 are 19xx, 0 to 69 are 20xx.
      {"1 Jan 70 00:00:00", Date{1970, 1, 1, 0, 0, 0}},
      {"1 Jan 99 00:00:00", Date{1999, 1, 1, 0, 0, 0}},
      {"1 Jan 00 00:00:00", Date{2000, 1, 1, 0, 0, 0}},
      {"1 Jan 69 23:59:59", Date{2069, 1, 1, 23, 59, 59}},
      {"1 Jan 069 00:00:00", Date{2069, 1, 1, 0, 0, 0}},
      // A year is two to four digits and at least 1601; one digit is no year.
      {"1 Jan 1601 00:00:00", Date{1601, 1, 1, 0, 0, 0}},
      {"31 Dec 1600 23:59:59", std::nullopt},
      {"1 Jan 9999 00:00:00", Date{9999, 1, 1, 0, 0, 0}},
      {"1 Jan 10000 00:00:00", std::nullopt},
      {"1 Jan 7 00:00:00", std::nullopt},
      {"1 Jan 0100 00:00:00", std::nullopt},
      // Day of month: one or two digits, 1 to 31, and a day the month has.
      {"31 Jan 2020 00:00:00", Date{2020, 1, 31, 0, 0, 0}},
      {"0 Jan 2020 00:00:00", std::nullopt},
      {"32 Jan 2020 00:00:00", std::nullopt},
      {"29 Feb 2020 00:00:00", Date{2020, 2, 29, 0, 0, 0}},
      {"29 Feb 2021 00:00:00", std::nullopt},
      {"29 Feb 2000 00:00:00", Date{2000, 2, 29, 0, 0, 0}},
      {"29 Feb 2100 00:00:00", std::nullopt},
      {"31 Apr 2020 00:00:00", std::nullopt},
      {"07 Jan 2020 00:00:00", Date{2020, 1, 7, 0, 0, 0}},
      // Three digits are neither a day nor a year of two digits.
      {"007 Jan 2020 00:00:00", std::nullopt},
      // Hours up to 23, minutes and seconds up to 59; fields of one or two digits.
      {"1 Jan 2020 23:59:59", Date{2020, 1, 1, 23, 59, 59}},
      {"1 Jan 2020 24:00:00", std::nullopt},
      {"1 Jan 2020 00:60:00", std::nullopt},
      {"1 Jan 2020 00:00:60", std::nullopt},
      {"1 Jan 2020 1:2:3", Date{2020, 1, 1, 1, 2, 3}},
      {"1 Jan 2020 001:02:03", std::nullopt},
      {"1 Jan 2020 01:02", std::nullopt},
      // After the digits a field's token may go on with a non-digit.
      {"1st Jan 2020 00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      {"1 Jan 2020AD 00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      {"1 Jan 2020 12:34:56Z", Date{2020, 1, 1, 12, 34, 56}},
      {"1 Jan 2020 12:34:567", std::nullopt},
      // Leading non-digits make a token no number.
      {"x1 Jan 2020 00:00:00", std::nullopt},
      {"1 Jan y2020 00:00:00", std::nullopt},
      // Delimiters: tab, space to "/", ";" to "@", "[" to "`", "{" to "~".
      {"\t1;Jan@2020[00:00:00~", Date{2020, 1, 1, 0, 0, 0}},
      {"1-Jan-2020 00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      {"1/Jan/2020/00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      {"1{Jan}2020`00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      // ":" is no delimiter, nor a control character or a byte beyond ASCII.
      {"1:Jan 2020 00:00:00", std::nullopt},
      {"1\x01 Jan 2020 00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      {"1\xc3\xa9 Jan 2020 00:00:00", Date{2020, 1, 1, 0, 0, 0}},
      // A field missing.
      {"Jan 2020 00:00:00", std::nullopt},
      {"1 2020 00:00:00", std::nullopt},
      {"1 Jan 00:00:00", std::nullopt},
      {"1 Jan 2020", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      // From the http-state suite's dates: the first token that fits the time
      // is the time, even out of range; a number of two digits is a day
      // before it is a year; "00:" and "00:00" are no time, though the suite
      // reads this one as midnight.
      {"Sat, 15-Apr-17 91:22:33 21:01:22", std::nullopt},
      {"98 April 17 21:01:22", std::nullopt},
      {"15 17 Apr 21:01:22", Date{2017, 4, 15, 21, 1, 22}},
      {"Sat, 15-Apr-17 ::00 21:01:22", Date{2017, 4, 15, 21, 1, 22}},
      {"Mon, 01-Jan-2011 00: 00:00 GMT", std::nullopt},
      // The epoch's first second.
      {"Thu, 01 Jan 1970 00:00:00 GMT", Date{1970, 1, 1, 0, 0, 0}},
      {"Wed, 31 Dec 1969 23:59:59 GMT", Date{1969, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    std::optional<CookieTime> expected;
    if (c.date) {
      const Date& d = *c.date;
      expected = civil_to_cookie_time(d.year, d.month, d.day, d.hour, d.minute, d.second);
    }
    const std::optional<CookieTime> parsed = parse_cookie_date(c.text);
    EXPECT_EQ(parsed, expected) << c.text;

    // As the Expires of a cookie, with the clock just before the date and
    // at it: a date kept until it comes, one that fails to parse kept as a
    // cookie of the session. (A ";" would end the attribute.)
    if (c.text.find(';') != std::string::npos) continue;
    for (const CookieTime offset : {-1, 0}) {
      const CookieTime now = expected.value_or(0) + offset;
      CookieStore store([now] { return now; });
      const CookieUrl url{.secure = true, .host = "example.com", .path = "/"};
      store.receive("a=b; Expires=" + c.text, url);
      const bool kept = !expected || offset < 0;
      EXPECT_EQ(store.cookie_header(url), kept ? "a=b" : "") << c.text << " at " << offset;
    }
  }
}

}  // namespace
}  // namespace base
