#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kolvo {

// A JSON number kept in the form it was written in: a whole number of 0 or
// more, a negative whole number, or a double (fraction, exponent, or too
// large for 64 bits).
struct Number {
  std::variant<std::uint64_t, std::int64_t, double> value;
  bool operator==(const Number&) const = default;
};

// A date and time of day with its UTC offset, as the service wrote it.
struct DateTime {
  std::int64_t year = 1970;
  std::uint8_t month = 1;   // 1..12
  std::uint8_t day = 1;     // 1..31
  std::uint8_t hour = 0;    // 0..23
  std::uint8_t minute = 0;  // 0..59
  std::uint8_t second = 0;  // 0..60, 60 being a leap second
  std::uint32_t nanosecond = 0;
  std::int32_t offset_seconds = 0;  // east of UTC
  bool operator==(const DateTime&) const = default;
};

// Number(129), Number(-3), Number(129.0), Number(1e16)
std::string debug_string(const Number& number);
// 2020-07-10T13:00:00+02:00
std::string debug_string(const DateTime& date_time);

}  // namespace kolvo
