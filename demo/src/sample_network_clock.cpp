/*
 * Converts between text and minutes. A date is the minute at which its day starts, counted from
 * 1970, and a clock time is the minutes after midnight, so their sum is a moment. The readers take
 * digits and separators off the front of a view and give nothing unless the whole text fits; the
 * writers split a moment into its day and the rest.
 */
#include "sample_network_clock.h"

#include <chrono>
#include <cstdio>

namespace demo {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Exactly `count` decimal digits at the front of `text`, which then loses them.
std::optional<int> take_digits(std::string_view& text, std::size_t count) {
  if (text.size() < count) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // Callers ask for at most four digits, so the value cannot overflow.
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return value;
}

bool take(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<Minute> day_start(int y, int m, int d) {
  const year_month_day date{year(y), month(static_cast<unsigned>(m)),
                            day(static_cast<unsigned>(d))};
  // Refuses days that the calendar lacks, such as 31.04. or 30.02.
  if (!date.ok()) return std::nullopt;
  return sys_days(date).time_since_epoch().count() * kMinutesPerDay;
}

// Floor division, so that times before 1970 still fall on the right day.
Minute days_of(Minute at) {
  // Minute -1 gives day -1, the last of 1969, where plain division would give 0.
  return at >= 0 ? at / kMinutesPerDay : -((-at - 1) / kMinutesPerDay) - 1;
}

year_month_day date_of(Minute at) {
  return year_month_day(sys_days(std::chrono::days(days_of(at))));
}

sys_days last_sunday(int y, unsigned m) {
  using std::chrono::Sunday;
  using std::chrono::weekday_last;
  return sys_days(std::chrono::year_month_weekday_last(year(y), month(m), weekday_last(Sunday)));
}

}  // namespace

std::optional<Minute> read_clock_time(std::string_view text) {
  // The hour may have one digit, so 9:05 reads as 545. A text without a colon gives npos, which is
  // refused here as well.
  const std::size_t hour_digits = text.find(':');
  if (hour_digits != 1 && hour_digits != 2) return std::nullopt;
  const auto hour = take_digits(text, hour_digits);
  if (!hour || !take(text, ':')) return std::nullopt;
  const auto minute = take_digits(text, 2);
  if (!minute || !text.empty() || *hour > 23 || *minute > 59) return std::nullopt;
  return *hour * 60 + *minute;
}

std::optional<Minute> read_short_date(std::string_view text) {
  const auto d = take_digits(text, 2);
  if (!d || !take(text, '.')) return std::nullopt;
  const auto m = take_digits(text, 2);
  if (!m || !take(text, '.')) return std::nullopt;
  const auto y = take_digits(text, 2);
  if (!y || !text.empty()) return std::nullopt;
  // Two-digit years split at 70: 69 is 2069, 70 is 1970.
  return day_start(*y < 70 ? 2000 + *y : 1900 + *y, *m, *d);
}

std::optional<Minute> read_iso_date(std::string_view text) {
  const auto y = take_digits(text, 4);
  if (!y || !take(text, '-')) return std::nullopt;
  const auto m = take_digits(text, 2);
  if (!m || !take(text, '-')) return std::nullopt;
  const auto d = take_digits(text, 2);
  if (!d || !text.empty()) return std::nullopt;
  return day_start(*y, *m, *d);
}

std::string clock_text(Minute at) {
  // As days_of rounds down, the remainder is not negative even before 1970: minute -1 is written
  // 23:59.
  const Minute of_day = at - days_of(at) * kMinutesPerDay;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(of_day / 60),
                static_cast<int>(of_day % 60));
  return text;
}

std::string short_date_text(Minute at) {
  const year_month_day date = date_of(at);
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%02d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()) % 100);
  return text;
}

std::string offset_date_time_text(Minute at) {
  const year_month_day date = date_of(at);
  const int y = static_cast<int>(date.year());
  const sys_days today(std::chrono::days(days_of(at)));
  // Decided by whole days: the last Sunday of March already counts as summer, the last Sunday of
  // October no longer does. In 2024 these are 31 March and 27 October.
  const bool summer = today >= last_sunday(y, 3) && today < last_sunday(y, 10);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%s:00%s", y, static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), clock_text(at).c_str(),
                summer ? "+02:00" : "+01:00");
  return text;
}

}  // namespace demo
