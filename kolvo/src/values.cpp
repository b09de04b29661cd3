#include "kolvo/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>
#include <variant>

#include "base/debug_text.h"
#include "value_debug.h"

namespace kolvo {
namespace {

// The shortest text that reads back to the same double: plain notation with
// at least one digit after the point for 0 and magnitudes in [1e-4, 1e16),
// scientific with a bare exponent (1e16, 1.5e-5) otherwise.
char* write_double(char* out, double value) {
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
  const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
  const auto [end, ec] = std::to_chars(std::begin(buffer), std::end(buffer), value, format);
  const std::string_view text(
      buffer, static_cast<std::size_t>((ec == std::errc{} ? end : buffer) - buffer));
  if (plain) {
    out = std::copy(text.begin(), text.end(), out);
    if (text.find('.') == std::string_view::npos) out = std::copy_n(".0", 2, out);
    return out;
  }
  // to_chars writes "1e+16" and "1.5e-05"; the exponent goes without "+" and
  // without leading zeros.
  const auto e = text.find('e');
  if (e == std::string_view::npos) return std::copy(text.begin(), text.end(), out);
  out = std::copy_n(text.begin(), e + 1, out);
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') *out++ = '-';
    exponent.remove_prefix(1);
  }
  const auto digits = exponent.find_first_not_of('0');
  if (digits == std::string_view::npos) {
    *out++ = '0';
    return out;
  }
  return std::copy(exponent.begin() + static_cast<std::ptrdiff_t>(digits), exponent.end(), out);
}

template <class Integer>
char* write_integer(char* out, Integer value) {
  return std::to_chars(out, out + 20, value).ptr;
}

// At least `width` digits, zero-padded.
char* write_padded(char* out, std::uint64_t value, int width) {
  char digits[20];
  const char* end = write_integer(digits, value);
  for (auto length = end - digits; length < width; ++length) *out++ = '0';
  return std::copy(static_cast<const char*>(digits), end, out);
}

char* write_year(char* out, std::int64_t year) {
  const bool negative = year < 0;
  // Magnitude without overflow for the most negative year.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(year)
                                           : static_cast<std::uint64_t>(year);
  if (negative) {
    *out++ = '-';
  } else if (year > 9999) {
    *out++ = '+';
  }
  return write_padded(out, magnitude, 4);
}

// Enough for "Number(", the longest double or 64-bit whole number, and ")".
constexpr std::size_t kNumberRoom = 48;
// Enough for any DateTime: a year of 20 digits and its sign, five fields of
// up to three digits, ten fraction digits, and an offset of six hour digits.
constexpr std::size_t kDateTimeRoom = 96;

}  // namespace

void append_debug(base::DebugSink& sink, const Number& number) {
  char* out = std::copy_n("Number(", 7, sink.room(kNumberRoom));
  std::visit(
      [&](auto value) {
        if constexpr (std::is_same_v<decltype(value), double>) {
          out = write_double(out, value);
        } else {
          out = write_integer(out, value);
        }
      },
      number.value);
  *out++ = ')';
  sink.commit(out);
}

void append_debug(base::DebugSink& sink, const DateTime& date_time) {
  char* out = write_year(sink.room(kDateTimeRoom), date_time.year);
  *out++ = '-';
  out = write_padded(out, date_time.month, 2);
  *out++ = '-';
  out = write_padded(out, date_time.day, 2);
  *out++ = 'T';
  out = write_padded(out, date_time.hour, 2);
  *out++ = ':';
  out = write_padded(out, date_time.minute, 2);
  *out++ = ':';
  out = write_padded(out, date_time.second, 2);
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
    *out++ = '.';
    out = write_padded(out, fraction, digits);
  }
  const std::int64_t offset = date_time.offset_seconds;
  const std::int64_t magnitude = std::llabs(offset);
  *out++ = offset < 0 ? '-' : '+';
  out = write_padded(out, static_cast<std::uint64_t>(magnitude / 3600), 2);
  *out++ = ':';
  out = write_padded(out, static_cast<std::uint64_t>(magnitude / 60 % 60), 2);
  if (magnitude % 60 != 0) {
    *out++ = ':';
    out = write_padded(out, static_cast<std::uint64_t>(magnitude % 60), 2);
  }
  sink.commit(out);
}

}  // namespace kolvo
