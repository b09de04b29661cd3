#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

#include "record_fields.h"

namespace kolvo {

// The JSON keys of a record's fields, in field order. Made once at run time:
// clang 14 cannot make a record that holds a std::string in a constant
// expression.
template <Record R>
const std::vector<std::string_view>& field_keys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> all;
    R record{};
    RecordFields<R>::visit(
        record, [&](std::string_view, std::string_view key, auto&) { all.push_back(key); });
    return all;
  }();
  return keys;
}

template <Record R>
std::size_t field_count() {
  return field_keys<R>().size();
}

// Which fields of a record an object gave. The records have far fewer fields
// than this; one with more could not be read.
constexpr std::size_t kMaxFields = 64;
using GivenFields = std::bitset<kMaxFields>;

}  // namespace kolvo
