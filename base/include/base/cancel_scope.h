#pragma once

#include <memory>

namespace base {

struct CancelState;

// Requests started while a scope is open belong to it. cancel_open_scope()
// ends every one of them promptly, each with HttpError "request cancelled",
// and makes those the scope starts afterwards fail at once; requests of
// earlier or later scopes are not touched. One thread opens scopes (the
// shell's, one per command). A scope opened inside another is the open one
// until it closes (a Tab's search while the shell waits for a line); then
// the outer one is open again, cancelled only if it was itself.
class CancelScope {
 public:
  CancelScope();
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

  // Whether cancel_open_scope() reached this scope.
  [[nodiscard]] bool cancelled() const;

 private:
  std::shared_ptr<CancelState> state_;
  std::shared_ptr<CancelState> previous_;
};

// The failure of every request that its scope's cancellation ended.
inline constexpr char kRequestCancelled[] = "request cancelled";

// Cancels the scope open now, if any. Safe to call from any thread (not from
// a signal handler).
void cancel_open_scope();

// A scope as it was open at one moment, to be cancelled later even when
// another has opened since; cancelling a scope that has closed does nothing.
class CancelTarget {
 public:
  CancelTarget() = default;  // no scope
  // Safe to call from any thread (not from a signal handler).
  void cancel() const;
  // Whether the scope was cancelled; never for no scope. Safe to call from
  // any thread: work done for a scope's request looks here between steps.
  [[nodiscard]] bool cancelled() const;

 private:
  friend CancelTarget open_scope_target();
  std::shared_ptr<CancelState> state_;
};

// The scope open now; no scope when none is.
CancelTarget open_scope_target();

}  // namespace base
