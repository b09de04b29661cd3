#include "interrupt_router.h"

namespace vendra_shell {

void InterruptRouter::prompt_shown() {
  at_prompt_ = true;
  command_ = base::open_scope_target();
}

InterruptRouter::Route InterruptRouter::route() const {
  if (searching_) return Route::kSearch;
  if (at_prompt_) return Route::kLine;
  return started_ ? Route::kCommand : Route::kStartUp;
}

void InterruptRouter::cancel() const {
  switch (route()) {
    case Route::kStartUp:
    case Route::kSearch:
      // Each runs in the scope open now: the check's, or the search's own
      // inside the command's.
      base::cancel_open_scope();
      break;
    case Route::kCommand:
      command_.cancel();
      break;
    case Route::kLine:
      break;
  }
}

}  // namespace vendra_shell
