#include "interrupt_router.h"

#include <gtest/gtest.h>

#include "base/cancel_scope.h"

namespace vendra_shell {
namespace {

using Route = InterruptRouter::Route;

// Each scope opens as the shell opens it: the start-up check's, then one per
// command before its prompt is shown, and a Tab's search inside a command's.
TEST(InterruptRouterTest, ACtrlCReachesOnlyWhatItCameFor) {
  InterruptRouter router;
  {
    const base::CancelScope start_up;
    EXPECT_EQ(router.route(), Route::kStartUp);
    router.cancel();
    EXPECT_TRUE(start_up.cancelled());
  }
  router.start_up_over();
  {
    // Before the first prompt: no command has been read yet.
    const base::CancelScope first;
    router.cancel();
    EXPECT_FALSE(first.cancelled());
    router.prompt_shown();
    EXPECT_EQ(router.route(), Route::kLine);
    router.line_taken();
    EXPECT_EQ(router.route(), Route::kCommand);
    router.cancel();
    EXPECT_TRUE(first.cancelled());
  }
  {
    // The next command's scope is open and its prompt not yet shown: the
    // Ctrl-C is for the command that has ended, not for this one.
    const base::CancelScope second;
    router.cancel();
    EXPECT_FALSE(second.cancelled());
    router.prompt_shown();
    router.search_begins();
    {
      const base::CancelScope search;
      EXPECT_EQ(router.route(), Route::kSearch);
      router.cancel();
      EXPECT_TRUE(search.cancelled());
    }
    router.search_ends();
    EXPECT_EQ(router.route(), Route::kLine);
    EXPECT_FALSE(second.cancelled());
  }
}

}  // namespace
}  // namespace vendra_shell
