#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "element_reader.h"
#include "field_value.h"

namespace vendra {

// Reads the text of an element that gives one field's value.
class TextReader final : public ElementReader {
 public:
  using Assign = std::function<Step(std::string_view)>;
  TextReader(std::string_view field, Assign assign) : field_(field), assign_(std::move(assign)) {}

  Child child(std::string_view local_name) override;
  void text(std::string_view piece) override { text_ += piece; }
  Step end() override { return assign_(trim_xml_space(text_)); }

 private:
  std::string_view field_;
  Assign assign_;
  std::string text_;
};

// Reads a record's fields from the element's attributes and child elements,
// each matched by name; everything else is skipped.
class RecordReader final : public ElementReader {
 public:
  using MakeReader = std::function<std::unique_ptr<ElementReader>()>;

  // Fields holding a text, an integer or a code, from an attribute or from a
  // child element's text. Field names must outlive the reader.
  template <class T>
  void required(std::string_view name, T& slot) {
    add_value(name, true,
              [name, &slot](std::string_view text) { return read_field_value(name, text, slot); });
  }
  template <class T>
  void optional(std::string_view name, std::optional<T>& slot) {
    add_value(name, false, [name, &slot](std::string_view text) {
      return read_field_value(name, text, slot.emplace());
    });
  }

  // Fields holding a nested record, from one child element.
  void required_element(std::string_view name, MakeReader make) {
    fields_.push_back({name, true, Kind::kElement, {}, std::move(make)});
  }
  void optional_element(std::string_view name, MakeReader make) {
    fields_.push_back({name, false, Kind::kElement, {}, std::move(make)});
  }
  // A list field from one unbroken run of same-named sibling elements, at
  // least one long.
  void run(std::string_view name, MakeReader make) {
    fields_.push_back({name, true, Kind::kRun, {}, std::move(make)});
  }

  Step attribute(std::string_view name, std::string_view value) override;
  Child child(std::string_view local_name) override;
  Step end() override;

 private:
  enum class Kind { kValue, kElement, kRun };
  struct Field {
    std::string_view name;
    bool required = false;
    Kind kind = Kind::kValue;
    TextReader::Assign assign;  // kValue only
    MakeReader make;            // kElement and kRun only
    bool given = false;
  };

  void add_value(std::string_view name, bool required, TextReader::Assign assign) {
    fields_.push_back({name, required, Kind::kValue, std::move(assign), {}});
  }
  Field* find(std::string_view name);

  std::vector<Field> fields_;
  std::string previous_child_;  // local name of the last child element, for runs
};

// Reads every child element as one entry of a list and ignores attributes.
class ListReader final : public ElementReader {
 public:
  using MakeEntry = std::function<Child(std::string_view local_name)>;
  // A non-empty `empty_error` (a literal) is the failure of a list without
  // entries.
  explicit ListReader(MakeEntry make_entry, std::string_view empty_error = {})
      : make_entry_(std::move(make_entry)), empty_error_(empty_error) {}

  Child child(std::string_view local_name) override {
    ++entries_;
    return make_entry_(local_name);
  }
  Step end() override;

 private:
  MakeEntry make_entry_;
  std::string_view empty_error_;
  std::size_t entries_ = 0;
};

}  // namespace vendra
