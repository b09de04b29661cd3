#pragma once

#include <thread>

// A program that links `test_support_failing_allocation` has a global
// operator new that fails, on one thread, the allocation a countdown reaches:
// the n-th from the moment the countdown is set. Every other allocation is
// std::malloc's.
namespace test_support {

void fail_allocations_of(std::thread::id thread);
// From now on the n-th allocation of that thread throws std::bad_alloc (the
// nothrow forms give null); 0: none does.
void fail_nth_allocation(long n);
// How many allocations have failed so far.
long failed_allocations();
// How many allocations that thread has asked for so far, failed ones too.
long allocations_of_thread();

}  // namespace test_support
