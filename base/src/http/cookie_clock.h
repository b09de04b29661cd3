#pragma once

#include <optional>

#include "cookie_date.h"

namespace base {

// The time by which cookies expire: the system's, unless a test has set one.
CookieTime cookie_clock_now();

// For base's own tests: every cookie store of the process reads `now` from
// here on, or the system's clock again when it is nothing.
void set_cookie_clock_for_tests(std::optional<CookieTime> now);

}  // namespace base
