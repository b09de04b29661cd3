#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vendra::xml {

// Finds a name given twice among the attributes of one tag, at a cost
// linear in their count: a few are compared with each other, more go
// through a table of their hashes that is kept for the next tag.
class AttributeSet {
 public:
  // The index of the first name that repeats one before it, or npos.
  template <class Names>
  std::size_t first_repeated(const Names& names, std::size_t count);

 private:
  // Names mostly differ in their size or their first byte.
  static bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0;
  }
  static constexpr std::size_t kCompared = 12;
  static std::uint32_t hash_of(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  template <class Names>
  std::size_t first_repeated_hashed(const Names& names, std::size_t count);

  std::vector<std::uint32_t> slots_;
};

template <class Names>
std::size_t AttributeSet::first_repeated(const Names& names, std::size_t count) {
  if (count <= kCompared) {
    // Names that differ mostly differ in size, first or last byte: a name
    // is compared with the others only when one before it shares all three.
    std::uint64_t seen = 0;
    bool shared = false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = names(i);
      const std::size_t first = static_cast<unsigned char>(name[0]);
      const std::size_t last = static_cast<unsigned char>(name.back());
      const std::uint64_t bit = std::uint64_t{1} << ((name.size() * 7 + first * 3 + last) & 63);
      shared = shared || (seen & bit) != 0;
      seen |= bit;
    }
    if (!shared) return std::string_view::npos;
    for (std::size_t i = 1; i < count; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (same(names(i), names(j))) return i;
      }
    }
    return std::string_view::npos;
  }
  return first_repeated_hashed(names, count);
}

template <class Names>
std::size_t AttributeSet::first_repeated_hashed(const Names& names, std::size_t count) {
  const std::size_t size = std::bit_ceil(count * 2);
  slots_.assign(size, kEmpty);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = names(i);
    for (std::size_t slot = hash_of(name) & mask;; slot = (slot + 1) & mask) {
      if (slots_[slot] == kEmpty) {
        slots_[slot] = static_cast<std::uint32_t>(i);
        break;
      }
      if (names(slots_[slot]) == name) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace vendra::xml
