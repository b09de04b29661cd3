/*
 * Turns a date text and a time text into numbers by eating them from the front. The helpers
 * shorten their view when they succeed, so the calls must follow the order of the fields. Text
 * left over, or a value outside the calendar or the clock, gives nothing.
 */
#include "departure_moment.h"

#include <chrono>

namespace vendra_shell {
namespace {

// One or two digits at the front of `text`, which then loses them.
std::optional<unsigned> take_number(std::string_view& text) {
  std::size_t digits = 0;
  unsigned value = 0;
  // Stopping at two digits lets the next check refuse longer fields: "123" yields 12 and leaves
  // "3", which is neither a separator nor the end.
  while (digits < 2 && digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

bool take(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<DepartureMoment> parse_departure_moment(std::string_view date,
                                                      std::string_view time) {
  const auto day = take_number(date);
  if (!day || !take(date, '.')) return std::nullopt;
  const auto month = take_number(date);
  if (!month || !take(date, '.')) return std::nullopt;
  const auto year = take_number(date);
  if (!year || !date.empty()) return std::nullopt;
  const auto hour = take_number(time);
  if (!hour || !take(time, ':')) return std::nullopt;
  const auto minute = take_number(time);
  if (!minute || !time.empty()) return std::nullopt;

  const std::int64_t full_year = *year < 70 ? 2000 + *year : 1900 + *year;
  const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(full_year)),
                                        std::chrono::month(*month), std::chrono::day(*day)};
  // The calendar check knows month lengths and leap years, so 29.2.24 passes and 29.2.23 does not.
  if (!ymd.ok() || *hour > 23 || *minute > 59) return std::nullopt;
  return DepartureMoment{full_year, *month, *day, *hour, *minute};
}

}  // namespace vendra_shell
