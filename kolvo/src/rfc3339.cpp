#include "kolvo/rfc3339.h"

#include <chrono>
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

bool valid_day(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  if (month < 1 || month > 12 || day < 1) return false;
  // The calendar repeats every 400 years; this keeps any year within the
  // range of std::chrono::year.
  const auto cycle_year = static_cast<int>(2000 + (year % 400 + 400) % 400);
  const std::chrono::year_month_day date{std::chrono::year{cycle_year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  return date.ok();
}

bool two_digits(std::string_view text, std::size_t at, std::uint32_t& out) {
  if (!is_digit(text[at]) || !is_digit(text[at + 1])) return false;
  out = static_cast<std::uint32_t>((text[at] - '0') * 10 + (text[at + 1] - '0'));
  return true;
}

// The form the service writes, 2020-07-10T13:00:00+02:00 or with Z, read at
// its fixed places: the date-time, or nothing when the values are out of
// range. Nothing at all when the text has another form; the general reader
// below reads it the same way.
std::optional<std::optional<DateTime>> parse_usual_form(std::string_view text) {
  const bool utc = text.size() == 20 && text[19] == 'Z';
  if (!utc && text.size() != 25) return std::nullopt;
  std::uint32_t century = 0;
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  if (!two_digits(text, 0, century) || !two_digits(text, 2, year) || text[4] != '-' ||
      !two_digits(text, 5, month) || text[7] != '-' || !two_digits(text, 8, day) ||
      text[10] != 'T' || !two_digits(text, 11, hour) || text[13] != ':' ||
      !two_digits(text, 14, minute) || text[16] != ':' || !two_digits(text, 17, second)) {
    return std::nullopt;
  }
  DateTime result;
  result.year = century * 100 + year;
  if (!utc) {
    std::uint32_t offset_hours = 0;
    std::uint32_t offset_minutes = 0;
    if ((text[19] != '+' && text[19] != '-') || !two_digits(text, 20, offset_hours) ||
        text[22] != ':' || !two_digits(text, 23, offset_minutes)) {
      return std::nullopt;
    }
    if (offset_hours > 23 || offset_minutes > 59) return std::optional<DateTime>{};
    const auto seconds = static_cast<std::int32_t>(offset_hours * 3600 + offset_minutes * 60);
    result.offset_seconds = text[19] == '-' ? -seconds : seconds;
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
