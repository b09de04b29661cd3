#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "element_reader.h"
#include "field_value.h"

namespace vendra {

// How a record's field is given: an attribute or a child element's text
// (kValue), one child element holding a nested record (kElement), or a run
// of same-named sibling elements, one entry each (kRun).
enum class FieldKind : std::uint8_t { kValue, kElement, kRun };

// One field of a record, as a constant rule: every record of a type shares
// its table, so reading an element builds no per-field state. `assign` and
// `open` take the record the reader fills.
struct FieldRule {
  std::string_view name;
  bool required = false;
  FieldKind kind = FieldKind::kValue;
  // kValue: reads the text into the field.
  Step (*assign)(std::string_view field, std::string_view text, void* record) = nullptr;
  // kElement and kRun: makes room for the nested record (or the run's next
  // entry) and returns its reader.
  std::unique_ptr<ElementReader> (*open)(void* record) = nullptr;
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

template <auto M>
using RecordOf = typename Member<decltype(M)>::Record;
template <auto M>
using TypeOf = typename Member<decltype(M)>::Type;

template <auto M>
Step assign(std::string_view field, std::string_view text, void* record) {
  auto& slot = static_cast<RecordOf<M>*>(record)->*M;
  if constexpr (kIsOptional<TypeOf<M>>) {
    return read_field_value(field, text, slot.emplace());
  } else {
    return read_field_value(field, text, slot);
  }
}

}  // namespace rules

// A text, integer or code field; required unless it is optional.
template <auto M>
constexpr FieldRule value(std::string_view name) {
  return {name, !rules::kIsOptional<rules::TypeOf<M>>, FieldKind::kValue, &rules::assign<M>,
          nullptr};
}

// A nested record from one child element, read by `Open` (which makes room
// for it in the record); required unless it is optional.
template <auto M, std::unique_ptr<ElementReader> (*Open)(void*)>
constexpr FieldRule element(std::string_view name) {
  return {name, !rules::kIsOptional<rules::TypeOf<M>>, FieldKind::kElement, nullptr, Open};
}

// A list from one unbroken run of same-named sibling elements, at least one
// long; `Open` adds an entry and reads it.
template <std::unique_ptr<ElementReader> (*Open)(void*)>
constexpr FieldRule run(std::string_view name) {
  return {name, true, FieldKind::kRun, nullptr, Open};
}

// Reads the text of an element that gives one field's value.
class TextReader final : public ElementReader {
 public:
  TextReader(const FieldRule& rule, void* record) : rule_(rule), record_(record) {}

  Child child(std::string_view local_name) override;
  void text(std::string_view piece) override { text_ += piece; }
  Step undefined_entity(std::string_view entity) override;
  Step end() override { return rule_.assign(rule_.name, trim_xml_space(text_), record_); }

 private:
  const FieldRule& rule_;
  void* record_;
  std::string text_;
};

// Reads a record's fields from the element's attributes and child elements,
// each matched by name; everything else is skipped.
class RecordReader final : public ElementReader {
 public:
  // At most 32 rules; they and the record must outlive the reader.
  RecordReader(std::span<const FieldRule> rules, void* record) : rules_(rules), record_(record) {}

  Step attribute(std::string_view name, std::string_view value) override;
  Step attribute_with_undefined_entity(std::string_view name, std::string_view entity) override;
  Child child(std::string_view local_name) override;
  Step end() override;

 private:
  // The index of the rule named `name`, or rules_.size().
  std::size_t find(std::string_view name) const;
  bool given(std::size_t index) const { return (given_ >> index) & 1u; }
  void set_given(std::size_t index) { given_ |= std::uint32_t{1} << index; }

  std::span<const FieldRule> rules_;
  void* record_;
  std::uint32_t given_ = 0;
  // The rule of the last child element, for runs; kNoRule before the first
  // child and after one that no rule reads (a run only matters for a rule).
  std::size_t previous_child_ = kNoRule;
  static constexpr std::size_t kNoRule = 32;
};

// Reads every child element as one entry of a list and ignores attributes.
class ListReader final : public ElementReader {
 public:
  // Adds an entry for a child element of that name to the list and returns
  // its reader, or why there can be no such entry.
  using MakeEntry = Child (*)(void* list, std::string_view local_name);
  // A non-empty `empty_error` (a literal) is the failure of a list without
  // entries.
  ListReader(MakeEntry make_entry, void* list, std::string_view empty_error = {})
      : make_entry_(make_entry), list_(list), empty_error_(empty_error) {}

  Child child(std::string_view local_name) override {
    ++entries_;
    return make_entry_(list_, local_name);
  }
  Step end() override;

 private:
  MakeEntry make_entry_;
  void* list_;
  std::string_view empty_error_;
  std::size_t entries_ = 0;
};

}  // namespace vendra
