#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vendra {

// A text that may be absent, in 16 bytes: up to 15 bytes are kept inside,
// longer texts on the heap. A journey detail holds hundreds of thousands of
// stops of ten such fields, mostly times, dates and tracks, where
// std::optional<std::string> would take 40 bytes each.
class OptionalText {
 public:
  OptionalText() noexcept { bytes_[kTagAt] = kAbsent; }
  OptionalText(std::nullopt_t) noexcept : OptionalText() {}  // NOLINT: as std::optional
  OptionalText(std::string_view text) { assign(text); }      // NOLINT: as std::optional
  OptionalText(const char* text) : OptionalText(std::string_view(text)) {}         // NOLINT
  OptionalText(const std::string& text) : OptionalText(std::string_view(text)) {}  // NOLINT
  OptionalText(const OptionalText& other) : OptionalText() {
    if (other.has_value()) assign(*other);
  }
  OptionalText(OptionalText&& other) noexcept;
  OptionalText& operator=(const OptionalText& other);
  OptionalText& operator=(OptionalText&& other) noexcept;
  ~OptionalText() { reset(); }

  bool has_value() const noexcept { return bytes_[kTagAt] != kAbsent; }
  explicit operator bool() const noexcept { return has_value(); }
  // The text; empty when absent.
  std::string_view operator*() const noexcept;
  std::string_view value_or(std::string_view absent) const noexcept {
    return has_value() ? **this : absent;
  }

  void emplace(std::string_view text);
  void reset() noexcept;

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    return a.has_value() == b.has_value() && *a == *b;
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.has_value(); }

 private:
  static constexpr std::size_t kSize = 16;
  static constexpr std::size_t kTagAt = kSize - 1;
  // The last byte is the length of a text kept inside (0 to 15), or one of:
  static constexpr unsigned char kOnHeap = 0xFE;
  static constexpr unsigned char kAbsent = 0xFF;
  // A text on the heap: its pointer, then its length.
  static constexpr std::size_t kLengthAt = sizeof(char*);

  // Takes `text` into a text that holds nothing on the heap.
  void assign(std::string_view text);
  char* heap_data() const noexcept;

  alignas(std::uint64_t) unsigned char bytes_[kSize];
};

}  // namespace vendra
