#include "cookie_date.h"

#include <array>
#include <cstddef>

namespace base {
namespace {

// delimiter = %x09 / %x20-2F / %x3B-40 / %x5B-60 / %x7B-7E
bool is_delimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// At most `most` digits from `at`, at least `least`, not followed by another
// digit; their value, with `at` moved past them.
std::optional<int> digits(std::string_view token, std::size_t& at, std::size_t least,
                          std::size_t most) {
  int value = 0;
  std::size_t count = 0;
  while (at + count < token.size() && count < most && is_digit(token[at + count])) {
    value = value * 10 + (token[at + count] - '0');
    ++count;
  }
  if (count < least) return std::nullopt;
  if (at + count < token.size() && is_digit(token[at + count])) return std::nullopt;
  at += count;
  return value;
}

// 1*2DIGIT, then nothing or a non-digit and anything.
std::optional<int> whole_number(std::string_view token, std::size_t least, std::size_t most) {
  std::size_t at = 0;
  return digits(token, at, least, most);
}

struct Time {
  int hour;
  int minute;
  int second;
};

// hms-time ( non-digit *OCTET ): each field one or two digits.
std::optional<Time> time_of(std::string_view token) {
  std::size_t at = 0;
  std::array<int, 3> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      if (at >= token.size() || token[at] != ':') return std::nullopt;
      ++at;
    }
    const auto field = digits(token, at, 1, 2);
    if (!field) return std::nullopt;
    fields[i] = *field;
  }
  return Time{fields[0], fields[1], fields[2]};
}

// The month's number when the token begins with its name's first three
// letters, in any case.
std::optional<int> month_of(std::string_view token) {
  constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return std::nullopt;
  std::array<char, 3> start{};
  for (std::size_t i = 0; i < start.size(); ++i) {
    const char c = token[i];
    start[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (std::string_view(start.data(), start.size()) == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

bool is_leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(std::int64_t year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

CookieTime civil_to_cookie_time(std::int64_t year, int month, int day, int hour, int minute,
                                int second) {
  // Days since the epoch, counted in 400-year eras that begin on 1 March.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const std::int64_t days = era * 146097 + day_of_era - 719468;
  return days * 86400 + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

std::optional<CookieTime> parse_cookie_date(std::string_view text) {
  std::optional<Time> time;
  std::optional<int> day;
  std::optional<int> month;
  std::optional<int> year;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_delimiter(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_delimiter(static_cast<unsigned char>(text[at]))) ++at;
    const std::string_view token = text.substr(start, at - start);
    if (token.empty()) break;
    // Each token counts for the first of these that it fits and that is
    // still missing.
    if (!time && (time = time_of(token))) continue;
    if (!day && (day = whole_number(token, 1, 2))) continue;
    if (!month && (month = month_of(token))) continue;
    if (!year) year = whole_number(token, 2, 4);
  }
  if (!time || !day || !month || !year) return std::nullopt;
  int full_year = *year;
  if (full_year >= 70 && full_year <= 99) {
    full_year += 1900;
  } else if (full_year >= 0 && full_year <= 69) {
    full_year += 2000;
  }
  if (*day < 1 || *day > 31 || full_year < 1601 || time->hour > 23 || time->minute > 59 ||
      time->second > 59) {
    return std::nullopt;
  }
  // A day that the month does not have, such as 31 April, is no date.
  if (*day > days_in_month(full_year, *month)) return std::nullopt;
  return civil_to_cookie_time(full_year, *month, *day, time->hour, time->minute, time->second);
}

}  // namespace base
