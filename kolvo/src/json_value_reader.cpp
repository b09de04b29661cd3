#include "json_value_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "json_text.h"

namespace kolvo {
namespace {

std::string_view type_name(od::json_type type) {
  switch (type) {
    case od::json_type::array:
      return "an array";
    case od::json_type::object:
      return "an object";
    case od::json_type::number:
      return "a number";
    case od::json_type::string:
      return "a string";
    case od::json_type::boolean:
      return "a boolean";
    case od::json_type::null:
      return "null";
  }
  return "a value";
}

}  // namespace

std::string ticked(std::string_view token) {
  std::string text;
  text.reserve(token.size() + 2);
  text += '`';
  text += token;
  text += '`';
  return text;
}

JsonError ValueReader::error() const {
  const auto [line, column] = line_and_column(text(), fault_offset_);
  return JsonError{fault_message_, line, column};
}

bool ValueReader::fail(const char* at, std::string message) {
  const char* begin = json_.data();
  const char* end = begin + json_.size();
  if (at == nullptr || at < begin || at > end) at = end;
  fault_offset_ = static_cast<std::size_t>(at - begin);
  fault_message_ = std::move(message);
  return false;
}

// The faults that only a value read into a field has (a number too large
// for its kind, a string that is no text) name the field: skipped, the
// same value would be fine. The field that read the value adds its name
// on the way out, which costs nothing while all goes well. Out of line,
// so that the readers that call them stay small.
bool ValueReader::field_fault(const char* at, std::string message) {
  fault_names_field_ = true;
  return fail(at, std::move(message));
}

void ValueReader::name_field(std::string_view key) {
  if (!fault_names_field_) return;
  fault_names_field_ = false;
  fault_message_ += " in field " + ticked(key);
}

// Where the iterator stands, or the end of the text once all is read.
const char* ValueReader::here() {
  const char* at = nullptr;
  if (doc_.current_location().get(at) != simdjson::SUCCESS) return json_.data() + json_.size();
  return at;
}

// The bracket that closed the container just read: the last thing before
// the iterator's position but white space.
const char* ValueReader::closing() {
  const char* begin = json_.data();
  const char* at = std::min(here(), begin + json_.size());
  while (at > begin && is_json_space(at[-1])) --at;
  return at > begin ? at - 1 : at;
}

bool ValueReader::invalid_type(const char* at, od::json_type found, std::string_view expected) {
  return fail(
      at, "invalid type: " + std::string(type_name(found)) + ", expected " + std::string(expected));
}

// simdjson refuses a root container whose brackets do not balance up to
// the end of the text, without saying where; the text itself tells.
bool ValueReader::container_fault(const char* at, simdjson::error_code code) {
  if (code != simdjson::INCOMPLETE_ARRAY_OR_OBJECT) return fail(at, simdjson::error_message(code));
  const BracketFault fault = root_bracket_fault(text());
  return fail(json_.data() + fault.offset, fault.message);
}

}  // namespace kolvo
