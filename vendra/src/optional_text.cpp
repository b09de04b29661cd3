/*
 * Keeps an optional text in one byte array whose tag byte tells how to read the rest: absent, a
 * heap block, or otherwise the length of text stored in place. For a heap block the array holds
 * the pointer and a 32-bit length. Both assignment operators and emplace() end in the move
 * assignment, which releases the old block first.
 */
#include "vendra/optional_text.h"

#include <cstring>

namespace vendra {

OptionalText::OptionalText(OptionalText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, kSize);
  // Both objects now hold the same pointer; marking the source absent leaves one owner, so the
  // block is deleted once.
  other.bytes_[kTagAt] = kAbsent;
}

OptionalText& OptionalText::operator=(const OptionalText& other) {
  // The copy is complete before anything is released, so a failed allocation leaves the old text
  // intact.
  if (this != &other) *this = OptionalText(other);
  return *this;
}

OptionalText& OptionalText::operator=(OptionalText&& other) noexcept {
  if (this != &other) {
    reset();
    std::memcpy(bytes_, other.bytes_, kSize);
    other.bytes_[kTagAt] = kAbsent;
  }
  return *this;
}

std::string_view OptionalText::operator*() const noexcept {
  const unsigned char tag = bytes_[kTagAt];
  if (tag == kAbsent) return {};
  if (tag == kOnHeap) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes_ + kLengthAt, sizeof length);
    return {heap_data(), length};
  }
  return {reinterpret_cast<const char*>(bytes_), tag};
}

void OptionalText::emplace(std::string_view text) {
  // Made apart first: `text` may be this one's own.
  *this = OptionalText(text);
}

void OptionalText::reset() noexcept {
  if (bytes_[kTagAt] == kOnHeap) delete[] heap_data();
  bytes_[kTagAt] = kAbsent;
}

// Overwrites the bytes without releasing a block, so the object must not own one on entry.
void OptionalText::assign(std::string_view text) {
  if (text.size() <= kTagAt) {
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kTagAt] = static_cast<unsigned char>(text.size());
    return;
  }
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  std::memcpy(bytes_, &data, sizeof data);
  // Far more than any field: the parser's texts are at most 2 GiB.
  const auto length = static_cast<std::uint32_t>(text.size());
  std::memcpy(bytes_ + kLengthAt, &length, sizeof length);
  bytes_[kTagAt] = kOnHeap;
}

char* OptionalText::heap_data() const noexcept {
  char* data = nullptr;
  std::memcpy(&data, bytes_, sizeof data);
  return data;
}

}  // namespace vendra
