/*
 * Turns the value of one Set-Cookie header into a SetCookie in a single pass from left to right.
 * The text before the first semicolon must yield a usable name and value, or the whole header is
 * dropped. Each attribute after it goes to apply_attribute, which writes into the same cookie, so
 * a later one can replace an earlier one. An unknown or malformed attribute does not drop the
 * cookie.
 */
#include "set_cookie.h"

namespace base {
namespace {

// WSP: space and horizontal tab.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds only `text`, and only A to Z, so `lower` must already be in lower case to match.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Far beyond any date, so that the sum with the time now cannot overflow.
constexpr std::int64_t kLongestMaxAge = std::int64_t{1} << 52;

// A first character that is a digit or "-", then digits only.
std::optional<std::int64_t> max_age_of(std::string_view value) {
  if (value.empty() || !(is_digit(value.front()) || value.front() == '-')) return std::nullopt;
  const bool negative = value.front() == '-';
  if (negative) value.remove_prefix(1);
  // "-" alone names no number.
  if (value.empty()) return std::nullopt;
  std::int64_t delta = 0;
  for (const char c : value) {
    if (!is_digit(c)) return std::nullopt;
    // The cap is tested before multiplying, so delta is below 2^52 here and the product stays near
    // 4.5e16 at most, well inside 64 bits.
    delta = delta >= kLongestMaxAge ? kLongestMaxAge : delta * 10 + (c - '0');
  }
  return negative ? -delta : delta;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void apply_attribute(SetCookie& cookie, std::string_view name, std::string_view value) {
  if (equals_ignoring_case(name, "expires")) {
    // A date that does not parse leaves an earlier valid Expires standing; Max-Age below behaves
    // the same way.
    if (const auto date = parse_cookie_date(value)) cookie.expires = *date;
  } else if (equals_ignoring_case(name, "max-age")) {
    if (const auto delta = max_age_of(value)) cookie.max_age = *delta;
  } else if (equals_ignoring_case(name, "domain")) {
    // An empty Domain is ignored, as the RFC advises; so is one beyond
    // ASCII, as no public-suffix or IDNA rule is applied here.
    if (value.empty() || !is_ascii(value)) return;
    if (value.front() == '.') value.remove_prefix(1);
    cookie.domain = lower_case(value);
  } else if (equals_ignoring_case(name, "path")) {
    // Unlike a bad Expires, a bad Path wipes the earlier one: "Path=/a; Path=b" ends with no path.
    if (value.empty() || value.front() != '/') {
      cookie.path.reset();
    } else {
      cookie.path = std::string(value);
    }
  } else if (equals_ignoring_case(name, "secure")) {
    cookie.secure = true;  // whatever value it has
  } else if (equals_ignoring_case(name, "httponly")) {
    cookie.http_only = true;
  }
}

bool carries_line_breaks(std::string_view text) {
  // The explicit length is needed because the literal starts with NUL, which would otherwise end
  // it at once.
  return text.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<SetCookie> parse_set_cookie(std::string_view header) {
  const auto end_of_pair = header.find(';');
  const std::string_view pair = header.substr(0, end_of_pair);
  std::string_view unparsed =
      end_of_pair == std::string_view::npos ? std::string_view() : header.substr(end_of_pair);
  // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
  const auto equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = trim(pair.substr(0, equals));
  const std::string_view value = trim(pair.substr(equals + 1));
  if (name.empty() || carries_line_breaks(name) || carries_line_breaks(value)) return std::nullopt;

  SetCookie cookie{.name = std::string(name), .value = std::string(value)};
  cookie.size = name.size() + value.size();
  // At the top of each pass `unparsed` starts with a ";". For "a=b; Path=/x; Secure" the size
  // grows from 2 to 8 to 14; a trailing ";" gives an empty attribute that adds nothing.
  while (!unparsed.empty()) {
    unparsed.remove_prefix(1);  // the ";"
    const auto end = unparsed.find(';');
    const std::string_view av = unparsed.substr(0, end);
    unparsed = end == std::string_view::npos ? std::string_view() : unparsed.substr(end);
    const auto av_equals = av.find('=');
    const std::string_view av_name = trim(av.substr(0, av_equals));
    const std::string_view av_value =
        av_equals == std::string_view::npos ? std::string_view() : trim(av.substr(av_equals + 1));
    cookie.size += av_name.size() + av_value.size();
    apply_attribute(cookie, av_name, av_value);
  }
  return cookie;
}

}  // namespace base
