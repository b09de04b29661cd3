#include "kolvo/values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <variant>

namespace kolvo {
namespace {

// The shortest text that reads back to the same double: plain notation with
// at least one digit after the point for 0 and magnitudes in [1e-4, 1e16),
// scientific with a bare exponent (1e16, 1.5e-5) otherwise.
std::string double_text(double value) {
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
  const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  std::string text(buffer, ec == std::errc{} ? end : buffer);
  if (plain) {
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // to_chars writes "1e+16" and "1.5e-05"; the exponent goes without "+" and
  // without leading zeros.
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  bool negative = false;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    negative = exponent[0] == '-';
    exponent.erase(0, 1);
  }
  const auto digits = exponent.find_first_not_of('0');
  exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
  return mantissa + "e" + (negative ? "-" : "") + exponent;
}

// At least two digits, zero-padded.
void append_two_digits(std::string& out, std::uint64_t value) {
  if (value < 10) out += '0';
  out += std::to_string(value);
}

void append_year(std::string& out, std::int64_t year) {
  const bool negative = year < 0;
  // Magnitude without overflow for the most negative year.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(year)
                                           : static_cast<std::uint64_t>(year);
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  if (negative) {
    out += '-';
  } else if (year > 9999) {
    out += '+';
  }
  out += digits;
}

}  // namespace

std::string debug_string(const Number& number) {
  std::string text = "Number(";
  std::visit(
      [&](auto value) {
        if constexpr (std::is_same_v<decltype(value), double>) {
          text += double_text(value);
        } else {
          text += std::to_string(value);
        }
      },
      number.value);
  text += ")";
  return text;
}

std::string debug_string(const DateTime& date_time) {
  std::string text;
  append_year(text, date_time.year);
  text += '-';
  append_two_digits(text, date_time.month);
  text += '-';
  append_two_digits(text, date_time.day);
  text += 'T';
  append_two_digits(text, date_time.hour);
  text += ':';
  append_two_digits(text, date_time.minute);
  text += ':';
  append_two_digits(text, date_time.second);
  if (date_time.nanosecond != 0) {
    int digits = 9;
    std::uint32_t fraction = date_time.nanosecond;
    if (fraction % 1'000'000 == 0) {
      digits = 3;
      fraction /= 1'000'000;
    } else if (fraction % 1'000 == 0) {
      digits = 6;
      fraction /= 1'000;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ".%0*u", digits, static_cast<unsigned>(fraction));
    text += buffer;
  }
  const std::int64_t offset = date_time.offset_seconds;
  const std::int64_t magnitude = std::llabs(offset);
  text += offset < 0 ? '-' : '+';
  append_two_digits(text, static_cast<std::uint64_t>(magnitude / 3600));
  text += ':';
  append_two_digits(text, static_cast<std::uint64_t>(magnitude / 60 % 60));
  if (magnitude % 60 != 0) {
    text += ':';
    append_two_digits(text, static_cast<std::uint64_t>(magnitude % 60));
  }
  return text;
}

}  // namespace kolvo
