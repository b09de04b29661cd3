#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <new>

#include "base/ready_future.h"

namespace base {
namespace {

// Enough for the shared state of a few answers at once; a larger or a
// further one needs the heap.
constexpr std::size_t kBlockSize = 512;
constexpr std::size_t kBlockCount = 8;

struct alignas(std::max_align_t) Block {
  std::array<std::byte, kBlockSize> bytes;
};

std::array<Block, kBlockCount> g_blocks;
std::array<std::atomic<bool>, kBlockCount> g_taken{};

bool in_reserve(const void* memory) {
  const auto* byte = static_cast<const std::byte*>(memory);
  const auto* first = g_blocks.front().bytes.data();
  // std::less, as only it orders pointers into different objects.
  return !std::less<>()(byte, first) && std::less<>()(byte, first + sizeof(g_blocks));
}

}  // namespace

void* allocate_answer_room(std::size_t size) {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    if (size > kBlockSize) throw;
    for (std::size_t i = 0; i < kBlockCount; ++i) {
      if (!g_taken[i].exchange(true)) return g_blocks[i].bytes.data();
    }
    throw;
  }
}

void release_answer_room(void* memory, std::size_t /*size*/) noexcept {
  if (!in_reserve(memory)) {
    ::operator delete(memory);
    return;
  }
  const auto* block = reinterpret_cast<const Block*>(memory);
  g_taken[static_cast<std::size_t>(block - g_blocks.data())] = false;
}

}  // namespace base
