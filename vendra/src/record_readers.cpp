#include "record_readers.h"

namespace vendra {
namespace {

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

}  // namespace

ElementReader::Child TextReader::child(std::string_view local_name) {
  return base::fail(
      XmlError{"unexpected element " + quoted(local_name) + " in text field " + quoted(field_)});
}

RecordReader::Field* RecordReader::find(std::string_view name) {
  for (auto& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

Step RecordReader::attribute(std::string_view name, std::string_view value) {
  Field* field = find(name);
  if (field == nullptr) return base::Ok{};
  if (field->given) return step_failed("duplicate field " + quoted(name));
  field->given = true;
  // An empty attribute leaves an optional field absent, whatever its type.
  if (!field->required && value.empty()) return base::Ok{};
  if (field->kind != Kind::kValue) {
    return step_failed("field " + quoted(name) + " cannot be read from an attribute");
  }
  return field->assign(value);
}

ElementReader::Child RecordReader::child(std::string_view local_name) {
  const bool continues_run = previous_child_ == local_name;
  previous_child_.assign(local_name);
  Field* field = find(local_name);
  if (field == nullptr) return std::unique_ptr<ElementReader>();
  if (field->kind == Kind::kRun && continues_run) return field->make();
  if (field->given) {
    return base::fail(XmlError{"duplicate field " + quoted(local_name)});
  }
  field->given = true;
  if (field->kind == Kind::kValue) {
    return std::unique_ptr<ElementReader>(std::make_unique<TextReader>(field->name, field->assign));
  }
  return field->make();
}

Step RecordReader::end() {
  for (const auto& field : fields_) {
    if (field.required && !field.given) return step_failed("missing field " + quoted(field.name));
  }
  return base::Ok{};
}

Step ListReader::end() {
  if (entries_ == 0 && !empty_error_.empty()) return step_failed(std::string(empty_error_));
  return base::Ok{};
}

}  // namespace vendra
