/*
 * Finds the first repeated name by putting indices into an open-addressing hash table, in order,
 * and comparing names where slots collide.
 */
#include "attribute_set.h"

#include <algorithm>
#include <bit>

namespace vendra::xml {
namespace {

std::uint32_t hash_of(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

}  // namespace

std::size_t AttributeSet::first_repeated_hashed(const std::string_view* names, std::size_t count) {
  // At least twice the count, so a free slot ends each probe; 13 names give 32 slots and a mask of
  // 31.
  const std::size_t size = std::bit_ceil(count * 2);
  slots_.assign(size, kEmpty);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t slot = hash_of(names[i]) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == kEmpty) {
        slots_[slot] = static_cast<std::uint32_t>(i);
        break;
      }
      if (names[slots_[slot]] == names[i]) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace vendra::xml
