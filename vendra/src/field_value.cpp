/*
 * Turns the text of one field into a string, an integer or an enumerator, chosen by overload on
 * the type of `out`. The integer overloads share read_integer and the code overloads share
 * read_code, which hold the checks and word the failures. A failure names the field and quotes the
 * text, and `out` is written only on success. Nothing is trimmed on the way, so white space around
 * a number or code makes it fail.
 */
#include "field_value.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

namespace vendra {
namespace {

// The largest 18-digit number, 10^18 - 1, is below the 64-bit signed limit of about 9.22 * 10^18.
constexpr std::ptrdiff_t kDigitsWithoutOverflow = 18;

template <class Integer>
Step read_integer(std::string_view field, std::string_view text, std::string_view width,
                  Integer& out) {
  const auto invalid = [&] {
    return step_failed("invalid integer `" + std::string(text) + "` for field `" +
                       std::string(field) + "`");
  };
  const auto out_of_range = [&] {
    return step_failed("integer `" + std::string(text) + "` out of range for field `" +
                       std::string(field) + "` (" + std::string(width) + ")");
  };
  // An optional sign, then digits and nothing else. from_chars takes "-" for
  // signed types only and never "+", so "+" is stripped here.
  const char* first = text.data();
  const char* const last = first + text.size();
  const bool plus = first != last && *first == '+';
  if (plus) ++first;
  const char* digits = first;
  // For an unsigned type the "-" stays and fails the digit check below, so "-5" is invalid rather
  // than out of range. "+-5" fails the same way.
  if (std::is_signed_v<Integer> && !plus && digits != last && *digits == '-') ++digits;
  if (digits == last || *digits < '0' || *digits > '9') return invalid();

  // Up to 18 digits fit 64 bits whatever they are: read here, they cost a
  // fraction of from_chars, which checks for overflow at every digit.
  if (last - digits <= kDigitsWithoutOverflow) {
    std::int64_t magnitude = 0;
    for (const char* digit = digits; digit != last; ++digit) {
      if (*digit < '0' || *digit > '9') return invalid();
      magnitude = magnitude * 10 + (*digit - '0');
    }
    const std::int64_t value = digits != first ? -magnitude : magnitude;
    // std::cmp_less and std::cmp_greater compare by mathematical value whatever the signedness.
    // For 16 unsigned bits, "70000" exceeds 65535 and is out of range.
    if (std::cmp_less(value, std::numeric_limits<Integer>::min()) ||
        std::cmp_greater(value, std::numeric_limits<Integer>::max())) {
      return out_of_range();
    }
    out = static_cast<Integer>(value);
    return base::Ok{};
  }

  Integer value{};
  const auto [end, error] = std::from_chars(first, last, value, 10);
  // Tested before the range: from_chars consumes all matching digits even on overflow, so a long
  // number with trailing letters is reported as invalid. Long runs of leading zeros still read
  // correctly here.
  if (end != last) return invalid();
  if (error == std::errc::result_out_of_range) return out_of_range();
  if (error != std::errc()) return invalid();
  out = value;
  return base::Ok{};
}

// The caller has already looked up `code`; `all` only supplies the list in the failure message, in
// its own order.
template <class Code, std::size_t N>
Step read_code(std::string_view field, std::string_view text, std::optional<Code> code,
               const Code (&all)[N], Code& out) {
  if (code) {
    out = *code;
    return base::Ok{};
  }
  std::string message = "unknown code `" + std::string(text) + "` for field `" +
                        std::string(field) + "`, expected one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) message += ", ";
    message += vendra::code(all[i]);
  }
  return step_failed(std::move(message));
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The result is a view into `text`, empty when there is nothing but white space.
std::string_view trim_xml_space(std::string_view text) {
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
  return text;
}

Step read_field_value(std::string_view, std::string_view text, std::string& out) {
  out.assign(text);
  return base::Ok{};
}

Step read_field_value(std::string_view field, std::string_view text, std::int32_t& out) {
  return read_integer(field, text, "signed 32-bit", out);
}

Step read_field_value(std::string_view field, std::string_view text, std::int64_t& out) {
  return read_integer(field, text, "signed 64-bit", out);
}

Step read_field_value(std::string_view field, std::string_view text, std::uint16_t& out) {
  return read_integer(field, text, "unsigned 16-bit", out);
}

Step read_field_value(std::string_view field, std::string_view text, LegType& out) {
  using enum LegType;
  static constexpr LegType kAll[] = {IC, LYN, REG, S,   TOG,  BUS,  EXB, NB,
                                     TB, F,   M,   LET, WALK, BIKE, CAR};
  return read_code(field, text, leg_type_from_code(text), kAll, out);
}

Step read_field_value(std::string_view field, std::string_view text, LocationType& out) {
  static constexpr LocationType kAll[] = {LocationType::ST, LocationType::ADR, LocationType::POI};
  return read_code(field, text, location_type_from_code(text), kAll, out);
}

}  // namespace vendra
