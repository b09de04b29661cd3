#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace vendra::xml {

// An array of plain values that grows through realloc, cleared without
// freeing. A long token or a tag of very many attributes makes it large:
// realloc then moves the pages of a large block rather than copying them,
// so the cost of growing stays linear however far it grows.
template <class T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingArray() = default;
  ~GrowingArray() { std::free(data_); }
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& back() { return data_[size_ - 1]; }

  void clear() { size_ = 0; }
  // Keeps the first `count`.
  void truncate(std::size_t count) { size_ = count; }
  // Room for `count` in all without moving again.
  void reserve(std::size_t count) {
    if (count > capacity_) grow_to(count);
  }
  T& emplace_back() {
    if (size_ == capacity_) grow_to(size_ + 1);
    return *new (data_ + size_++) T{};
  }
  void push_back(const T& value) { emplace_back() = value; }
  void append(const T* first, const T* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if (count == 0) return;
    if (capacity_ - size_ < count) grow_to(size_ + count);
    std::memcpy(data_ + size_, first, count * sizeof(T));
    size_ += count;
  }
  void assign(const T* first, const T* last) {
    clear();
    append(first, last);
  }
  void erase_front(std::size_t count) {
    std::memmove(data_, data_ + count, (size_ - count) * sizeof(T));
    size_ -= count;
  }

 private:
  void grow_to(std::size_t count) {
    if (count > kMost) throw std::bad_alloc();
    std::size_t capacity = capacity_ < kFirst ? kFirst : capacity_;
    while (capacity < count) capacity *= 2;
    // Nothing kept is copied.
    if (size_ == 0) {
      std::free(data_);
      data_ = nullptr;
    }
    void* const grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  static constexpr std::size_t kFirst = 64;
  // Doubling up to past this cannot overflow a size.
  static constexpr std::size_t kMost =
      (std::size_t{1} << (sizeof(std::size_t) * 8 - 2)) / sizeof(T);
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace vendra::xml
