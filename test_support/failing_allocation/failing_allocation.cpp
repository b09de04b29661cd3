#include "test_support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::thread::id> g_failing_thread{};
// The allocations of that thread still to go before one fails; 0: none fails.
std::atomic<long> g_countdown{0};
std::atomic<long> g_failures{0};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t size) {
  if (std::this_thread::get_id() == g_failing_thread.load(std::memory_order_relaxed)) {
    ++g_allocations;
    if (g_countdown.load() > 0 && --g_countdown == 0) {
      ++g_failures;
      throw std::bad_alloc();
    }
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocate_or_null(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace test_support {

void fail_allocations_of(std::thread::id thread) { g_failing_thread = thread; }
void fail_nth_allocation(long n) { g_countdown = n; }
long failed_allocations() { return g_failures.load(); }
long allocations_of_thread() { return g_allocations.load(); }

}  // namespace test_support

// Every form that the deletes below must free: a sanitizer's own forms would
// not pair with them.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return allocate_or_null(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t& /*tag*/) noexcept { std::free(memory); }
