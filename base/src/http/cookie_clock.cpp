/*
 * Gives the time in whole seconds, from the system's clock or from an atomic override whose
 * smallest value means that none is set.
 */
#include "cookie_clock.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace base {
namespace {

// Read on the engine's thread, set on a test's.
constexpr CookieTime kSystemTime = std::numeric_limits<CookieTime>::min();
std::atomic<CookieTime> g_test_time{kSystemTime};

}  // namespace

CookieTime cookie_clock_now() {
  const CookieTime set = g_test_time.load();
  if (set != kSystemTime) return set;
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void set_cookie_clock_for_tests(std::optional<CookieTime> now) {
  // Passing the smallest CookieTime has the same effect as passing nothing.
  g_test_time = now.value_or(kSystemTime);
}

}  // namespace base
