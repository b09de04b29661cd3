#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

// Seconds since 1970-01-01 00:00:00 UTC, negative before it.
using CookieTime = std::int64_t;

// A cookie-date read by the algorithm of RFC 6265 section 5.1.1: the first
// time, day of month, month and year among its tokens, a time zone or
// anything else ignored. Nothing when the algorithm fails to parse it.
std::optional<CookieTime> parse_cookie_date(std::string_view text);

// The moment of a date and time of the proleptic Gregorian calendar, in UTC;
// month 1 to 12. The fields are not checked.
CookieTime civil_to_cookie_time(std::int64_t year, int month, int day, int hour, int minute,
                                int second);

}  // namespace base
