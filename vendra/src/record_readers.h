#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "element_reader.h"
#include "field_value.h"
#include "vendra/optional_text.h"

namespace vendra {

// How a record's field is given: an attribute or a child element's text
// (kValue), one child element holding a nested record (kElement), or a run
// of same-named sibling elements, one entry each (kRun).
enum class FieldKind : std::uint8_t { kValue, kElement, kRun };

// A field's name, given as a literal.
struct RuleName {
  template <std::size_t N>
  consteval RuleName(const char (&literal)[N]) : text(literal, N - 1) {}
  std::string_view text;
};

// One field of a record, as a constant rule: every record of a type shares
// its table, so reading an element builds no per-field state. `assign` and
// `open` take the record the reader fills.
struct FieldRule {
  std::string_view name;  // from a RuleName
  bool required = false;
  FieldKind kind = FieldKind::kValue;
  // kValue: reads the text into the field.
  Step (*assign)(std::string_view field, std::string_view text, void* record) = nullptr;
  // kElement and kRun: makes room for the nested record (or the run's next
  // entry) and returns its reader.
  ElementReader (*open)(void* record) = nullptr;
  // kRun: makes room at once for the entries expected from the size of the
  // first entry and the size of the answer left from the second one on.
  void (*expect)(void* record, std::size_t first_entry_size, std::size_t size_left) = nullptr;
};

namespace rules {

template <class M>
struct Member;
template <class R, class T>
struct Member<T R::*> {
  using Record = R;
  using Type = T;
};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <>
inline constexpr bool kIsOptional<OptionalText> = true;

template <auto M>
using RecordOf = typename Member<decltype(M)>::Record;
template <auto M>
using TypeOf = typename Member<decltype(M)>::Type;

template <auto M>
Step assign(std::string_view field, std::string_view text, void* record) {
  auto& slot = static_cast<RecordOf<M>*>(record)->*M;
  if constexpr (std::is_same_v<TypeOf<M>, OptionalText>) {
    slot.emplace(text);
    return base::Ok{};
  } else if constexpr (kIsOptional<TypeOf<M>>) {
    return read_field_value(field, text, slot.emplace());
  } else {
    return read_field_value(field, text, slot);
  }
}

}  // namespace rules

// A text, integer or code field; required unless it is optional.
template <auto M>
constexpr FieldRule value(RuleName name) {
  return {name.text, !rules::kIsOptional<rules::TypeOf<M>>, FieldKind::kValue, &rules::assign<M>,
          nullptr};
}

// A nested record from one child element, read by `Open` (which makes room
// for it in the record); required unless it is optional.
template <auto M, ElementReader (*Open)(void*)>
constexpr FieldRule element(RuleName name) {
  return {name.text, !rules::kIsOptional<rules::TypeOf<M>>, FieldKind::kElement, nullptr, Open};
}

// A list from one unbroken run of same-named sibling elements, at least one
// long; `Open` adds an entry and reads it.
template <ElementReader (*Open)(void*), void (*Expect)(void*, std::size_t, std::size_t) = nullptr>
constexpr FieldRule run(RuleName name) {
  return {name.text, true, FieldKind::kRun, nullptr, Open, Expect};
}

}  // namespace vendra
