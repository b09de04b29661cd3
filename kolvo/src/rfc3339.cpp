#include "kolvo/rfc3339.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kolvo {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }

  // Skips white space; tells whether a plain space was among it.
  bool skip_space() {
    bool saw_space = false;
    while (!at_end() && is_space(text_[pos_])) {
      saw_space = saw_space || text_[pos_] == ' ';
      ++pos_;
    }
    return saw_space;
  }

  bool take(char c) {
    if (at_end() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // Between `min` and `max` digits, as a number.
  bool digits(std::size_t min, std::size_t max, std::uint32_t& out) {
    std::size_t count = 0;
    std::uint32_t value = 0;
    while (count < max && !at_end() && is_digit(text_[pos_])) {
      value = value * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
      ++pos_;
      ++count;
    }
    out = value;
    return count >= min;
  }

  // Up to four digits, or a sign and any number of digits that fit.
  bool year(std::int64_t& out) {
    const bool negative = take('-');
    const bool sign = negative || take('+');
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t limit = negative ? kMaxPositive + 1 : kMaxPositive;
    std::uint64_t magnitude = 0;
    std::size_t count = 0;
    while (!at_end() && is_digit(text_[pos_])) {
      if (!sign && count == 4) return false;
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (magnitude > (limit - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
      ++pos_;
      ++count;
    }
    if (count == 0) return false;
    out = negative ? static_cast<std::int64_t>(std::uint64_t{0} - magnitude)
                   : static_cast<std::int64_t>(magnitude);
    return true;
  }

  // The digits after the point as nanoseconds; those beyond the ninth are dropped.
  bool fraction(std::uint32_t& out) {
    std::size_t count = 0;
    std::uint32_t value = 0;
    while (!at_end() && is_digit(text_[pos_])) {
      if (count < 9) value = value * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
      ++pos_;
      ++count;
    }
    if (count == 0) return false;
    for (std::size_t i = count; i < 9; ++i) value *= 10;
    out = value;
    return true;
  }

  bool offset(std::int32_t& out) {
    if (take('Z') || take('z')) {
      out = 0;
      return true;
    }
    const bool negative = take('-');
    if (!negative && !take('+')) return false;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    if (!digits(2, 2, hours)) return false;
    take(':');
    if (!digits(2, 2, minutes)) return false;
    if (hours > 23 || minutes > 59) return false;
    const auto seconds = static_cast<std::int32_t>(hours * 3600 + minutes * 60);
    out = negative ? -seconds : seconds;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_leap_year(std::int64_t year) {
  // Remainders of negative years are negative or zero; zero is all that counts.
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Whether the day exists in the proleptic Gregorian calendar, any year: only
// the leap rule looks at the year.
bool valid_day(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day <= kDays[month - 1]) return true;
  return month == 2 && day == 29 && is_leap_year(year);
}

// Two digits at `p` as a number; `bad` is set when either is no digit. The
// caller checks once for all fields, which spares a branch per character.
std::uint32_t two_digits(const char* p, bool& bad) {
  const auto tens = static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) - '0';
  const auto ones = static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) - '0';
  bad |= tens > 9 || ones > 9;
  return tens * 10 + ones;
}

// The form the service writes, 2020-07-10T13:00:00+02:00 or with Z, read at
// its fixed places: the date-time, or nothing when the values are out of
// range. Nothing at all when the text has another form; the general reader
// below reads it the same way.
std::optional<std::optional<DateTime>> parse_usual_form(std::string_view text) {
  const bool utc = text.size() == 20 && text[19] == 'Z';
  if (!utc && text.size() != 25) return std::nullopt;
  const char* p = text.data();
  bool bad = false;
  const std::uint32_t century = two_digits(p, bad);
  const std::uint32_t year = two_digits(p + 2, bad);
  const std::uint32_t month = two_digits(p + 5, bad);
  const std::uint32_t day = two_digits(p + 8, bad);
  const std::uint32_t hour = two_digits(p + 11, bad);
  const std::uint32_t minute = two_digits(p + 14, bad);
  const std::uint32_t second = two_digits(p + 17, bad);
  if (bad || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':') {
    return std::nullopt;
  }
  DateTime result;
  result.year = century * 100 + year;
  if (!utc) {
    const std::uint32_t offset_hours = two_digits(p + 20, bad);
    const std::uint32_t offset_minutes = two_digits(p + 23, bad);
    if (bad || (p[19] != '+' && p[19] != '-') || p[22] != ':') return std::nullopt;
    if (offset_hours > 23 || offset_minutes > 59) return std::optional<DateTime>{};
    const auto seconds = static_cast<std::int32_t>(offset_hours * 3600 + offset_minutes * 60);
    result.offset_seconds = p[19] == '-' ? -seconds : seconds;
  }
  if (!valid_day(result.year, month, day) || hour > 23 || minute > 59 || second > 60) {
    return std::optional<DateTime>{};
  }
  result.month = static_cast<std::uint8_t>(month);
  result.day = static_cast<std::uint8_t>(day);
  result.hour = static_cast<std::uint8_t>(hour);
  result.minute = static_cast<std::uint8_t>(minute);
  result.second = static_cast<std::uint8_t>(second);
  return std::optional<DateTime>{result};
}

}  // namespace

std::optional<DateTime> parse_rfc3339(std::string_view text) {
  if (auto usual = parse_usual_form(text)) return *usual;
  Reader reader(text);
  DateTime result;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  if (!reader.year(result.year) || !reader.take('-') || !reader.digits(1, 2, month) ||
      !reader.take('-') || !reader.digits(1, 2, day)) {
    return std::nullopt;
  }
  // One "T" or one space between date and time, with any white space around.
  const bool space_before = reader.skip_space();
  if (reader.take('T') || reader.take('t')) {
    reader.skip_space();
  } else if (!space_before) {
    return std::nullopt;
  }
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  if (!reader.digits(1, 2, hour) || !reader.take(':') || !reader.digits(1, 2, minute) ||
      !reader.take(':') || !reader.digits(1, 2, second)) {
    return std::nullopt;
  }
  if (reader.take('.') && !reader.fraction(result.nanosecond)) return std::nullopt;
  if (!reader.offset(result.offset_seconds)) return std::nullopt;
  reader.skip_space();
  if (!reader.at_end()) return std::nullopt;
  // Second 60 is a leap second, kept as written.
  if (!valid_day(result.year, month, day) || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  result.month = static_cast<std::uint8_t>(month);
  result.day = static_cast<std::uint8_t>(day);
  result.hour = static_cast<std::uint8_t>(hour);
  result.minute = static_cast<std::uint8_t>(minute);
  result.second = static_cast<std::uint8_t>(second);
  return result;
}

}  // namespace kolvo
