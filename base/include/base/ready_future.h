#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <utility>

#include "base/client_error.h"
#include "base/http_client.h"

namespace base {

// The message of a request that memory ran out for; short enough to be kept
// without an allocation.
inline constexpr char kOutOfMemory[] = "out of memory";

// Memory for a future whose value is known at once: the heap's, or, when it
// has none, a block of a small reserve kept for this, so that a request that
// could not be made for want of memory still gets its answer. Throws
// std::bad_alloc only when both are out.
void* allocate_answer_room(std::size_t size);
void release_answer_room(void* memory, std::size_t size) noexcept;

template <class T>
struct AnswerRoomAllocator {
  using value_type = T;
  AnswerRoomAllocator() = default;
  template <class U>
  explicit AnswerRoomAllocator(const AnswerRoomAllocator<U>& /*other*/) {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(allocate_answer_room(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept {
    release_answer_room(memory, count * sizeof(T));
  }
  template <class U>
  bool operator==(const AnswerRoomAllocator<U>& /*other*/) const {
    return true;
  }
};

// A future that holds `value` already.
template <class T>
std::future<T> ready_future(T value) {
  std::promise<T> promise(std::allocator_arg, AnswerRoomAllocator<T>{});
  promise.set_value(std::move(value));
  return promise.get_future();
}

// A client's error for a request that memory ran out for.
template <class Error>
Error out_of_memory_error() {
  return Error{typename Error::Http{HttpError{kOutOfMemory}}};
}

}  // namespace base
