#pragma once

#include <algorithm>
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
  // Past this many the hashes are first sorted by their top bits into
  // groups of about this many, each checked in a table small enough for
  // the cache: a table of all of them would cost a cache miss per name.
  static constexpr std::size_t kGroup = 2048;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Entry {
    std::uint32_t hash;
    std::uint32_t index;
  };
  static std::uint32_t hash_of(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }
  template <class Names>
  std::size_t first_repeated_hashed(const Names& names, std::size_t count);
  // The first index in `entries` (in index order) whose name repeats one
  // before it there, or npos.
  template <class Names>
  std::size_t first_repeated_in(const Names& names, const Entry* entries, std::size_t count);

  std::vector<Entry> entries_;
  std::vector<Entry> grouped_;
  std::vector<std::uint32_t> group_starts_;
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
  entries_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries_[i] = {hash_of(names(i)), static_cast<std::uint32_t>(i)};
  }
  if (count <= kGroup) return first_repeated_in(names, entries_.data(), count);
  // A stable counting sort by the top bits keeps each group in index order;
  // two groups at least, so that the shift stays below 32.
  const std::size_t groups = std::bit_ceil(count / kGroup + 1);
  const int shift = 32 - std::countr_zero(groups);
  group_starts_.assign(groups + 1, 0);
  for (const Entry& entry : entries_) ++group_starts_[(entry.hash >> shift) + 1];
  for (std::size_t g = 0; g < groups; ++g) group_starts_[g + 1] += group_starts_[g];
  grouped_.resize(count);
  for (const Entry& entry : entries_) grouped_[group_starts_[entry.hash >> shift]++] = entry;
  // Each start has moved to the next group's: the groups lie between them.
  std::size_t first = std::string_view::npos;
  std::size_t begin = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t end = group_starts_[g];
    first = std::min(first, first_repeated_in(names, grouped_.data() + begin, end - begin));
    begin = end;
  }
  return first;
}

template <class Names>
std::size_t AttributeSet::first_repeated_in(const Names& names, const Entry* entries,
                                            std::size_t count) {
  if (count == 0) return std::string_view::npos;
  const std::size_t size = std::bit_ceil(count * 2);
  slots_.assign(size, kEmpty);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const Entry entry = entries[i];
    for (std::size_t slot = entry.hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t held = slots_[slot];
      if (held == kEmpty) {
        slots_[slot] = static_cast<std::uint32_t>(i);
        break;
      }
      if (entries[held].hash == entry.hash && names(entries[held].index) == names(entry.index)) {
        return entry.index;
      }
    }
  }
  return std::string_view::npos;
}

}  // namespace vendra::xml
