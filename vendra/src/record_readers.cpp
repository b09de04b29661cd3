#include "record_readers.h"

namespace vendra {
namespace {

std::string quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '`';
  text += name;
  text += '`';
  return text;
}

// The value of a field that is read has lost the text of the reference.
Step undefined_entity_in(std::string_view field, std::string_view entity) {
  return step_failed("undefined entity " + quoted(entity) + " in field " + quoted(field));
}

}  // namespace

Step TextReader::undefined_entity(std::string_view entity) {
  return undefined_entity_in(rule_.name, entity);
}

ElementReader::Child TextReader::child(std::string_view local_name) {
  return base::fail(XmlError{"unexpected element " + quoted(local_name) + " in text field " +
                             quoted(rule_.name)});
}

std::size_t RecordReader::find(std::string_view name) const {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (rules_[i].name == name) return i;
  }
  return rules_.size();
}

Step RecordReader::attribute(std::string_view name, std::string_view value) {
  const std::size_t index = find(name);
  if (index == rules_.size()) return base::Ok{};
  const FieldRule& rule = rules_[index];
  if (given(index)) return step_failed("duplicate field " + quoted(name));
  set_given(index);
  // An empty attribute leaves an optional field absent, whatever its type.
  if (!rule.required && value.empty()) return base::Ok{};
  if (rule.kind != FieldKind::kValue) {
    return step_failed("field " + quoted(name) + " cannot be read from an attribute");
  }
  return rule.assign(rule.name, value, record_);
}

Step RecordReader::attribute_with_undefined_entity(std::string_view name, std::string_view entity) {
  if (find(name) == rules_.size()) return base::Ok{};
  return undefined_entity_in(name, entity);
}

ElementReader::Child RecordReader::child(std::string_view local_name) {
  const std::size_t index = find(local_name);
  const bool continues_run = index == previous_child_;
  if (index == rules_.size()) {
    previous_child_ = kNoRule;
    return std::unique_ptr<ElementReader>();
  }
  previous_child_ = index;
  const FieldRule& rule = rules_[index];
  if (rule.kind == FieldKind::kRun && continues_run) return rule.open(record_);
  if (given(index)) {
    return base::fail(XmlError{"duplicate field " + quoted(local_name)});
  }
  set_given(index);
  if (rule.kind == FieldKind::kValue) {
    return std::unique_ptr<ElementReader>(std::make_unique<TextReader>(rule, record_));
  }
  return rule.open(record_);
}

Step RecordReader::end() {
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    if (rules_[i].required && !given(i))
      return step_failed("missing field " + quoted(rules_[i].name));
  }
  return base::Ok{};
}

Step ListReader::end() {
  if (entries_ == 0 && !empty_error_.empty()) return step_failed(std::string(empty_error_));
  return base::Ok{};
}

}  // namespace vendra
