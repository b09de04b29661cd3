/*
 * Keeps the open scopes as a chain: g_open is the innermost, and each scope holds the one it
 * displaced in previous_. Cancelling sets an atomic flag in the shared state, then calls the
 * waker.
 */
#include "base/cancel_scope.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "cancel_state.h"

namespace base {
namespace {

std::mutex g_mutex;  // guards g_open
std::shared_ptr<CancelState> g_open;
std::atomic<void (*)()> g_waker{nullptr};

}  // namespace

CancelScope::CancelScope() : state_(std::make_shared<CancelState>()) {
  std::lock_guard lock(g_mutex);
  previous_ = std::exchange(g_open, state_);
}

CancelScope::~CancelScope() {
  std::lock_guard lock(g_mutex);
  // Puts back what the constructor displaced, so scopes must close in the reverse order of
  // opening.
  g_open = std::move(previous_);
}

bool CancelScope::cancelled() const { return state_->cancelled.load(); }

void cancel_open_scope() {
  {
    std::lock_guard lock(g_mutex);
    if (g_open == nullptr) return;
    g_open->cancelled = true;
  }
  // Called after the flag is set and the lock released, so a waker may take g_mutex through
  // open_cancel_state() without deadlock.
  if (auto* waker = g_waker.load()) waker();
}

void CancelTarget::cancel() const {
  if (state_ == nullptr) return;
  state_->cancelled = true;
  if (auto* waker = g_waker.load()) waker();
}

bool CancelTarget::cancelled() const { return state_ != nullptr && state_->cancelled.load(); }

CancelTarget open_scope_target() {
  CancelTarget target;
  std::lock_guard lock(g_mutex);
  target.state_ = g_open;
  return target;
}

std::shared_ptr<const CancelState> open_cancel_state() {
  std::lock_guard lock(g_mutex);
  return g_open;
}

void set_cancel_waker(void (*waker)()) { g_waker = waker; }

}  // namespace base
