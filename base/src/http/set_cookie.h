#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cookie_date.h"

namespace base {

// What a Set-Cookie header's value says by the parsing algorithm of RFC 6265
// section 5.2. Of each attribute only the last one counts (section 5.3), so
// only that one is kept.
struct SetCookie {
  std::string name{};
  std::string value{};
  std::optional<CookieTime> expires{};
  // Delta seconds as given, saturated far beyond any date.
  std::optional<std::int64_t> max_age{};
  // Without a leading dot, in lower case; empty for a Domain of "." alone,
  // which makes a host-only cookie as no Domain does.
  std::optional<std::string> domain{};
  // Unset when the last Path does not begin with "/", as when there is none:
  // the default path applies.
  std::optional<std::string> path{};
  bool secure = false;
  bool http_only = false;
  // Name, value and every attribute's name and value: the size that the
  // limits of section 6.1 count.
  std::size_t size = 0;
  bool operator==(const SetCookie&) const = default;
};

// Nothing when the algorithm ignores the header entirely (no "=" in the
// name-value pair, an empty name), or when the name or value holds a byte
// that no Cookie header line can carry (NUL, CR, LF).
std::optional<SetCookie> parse_set_cookie(std::string_view header);

}  // namespace base
