/*
 * Repeats a check on the calling thread, sleeping between tries, until a monotonic deadline.
 */
#include "test_support/wait_until.h"

#include <thread>

namespace test_support {

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    // Tested only after a failed check, so even a zero limit evaluates the condition once.
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test_support
