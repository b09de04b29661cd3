#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Polls `condition` until it holds or `limit` has passed, so that a test whose
// awaited event never comes fails instead of hanging. True when it held.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace test_support
