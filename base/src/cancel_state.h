#pragma once

#include <atomic>
#include <memory>

namespace base {

struct CancelState {
  std::atomic<bool> cancelled{false};
};

// The state of the scope open now; null when none is.
std::shared_ptr<const CancelState> open_cancel_state();

// Called after every cancel, so that the transport can end the requests at
// once rather than at its next wakeup. Set once, by the transport.
void set_cancel_waker(void (*waker)());

}  // namespace base
