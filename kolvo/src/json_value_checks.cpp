#include <charconv>
#include <string_view>
#include <system_error>

#include "json_text.h"
#include "json_value_reader.h"

namespace kolvo {

// A string that simdjson could not unescape. A \u escape of a lone
// surrogate is JSON, but names no character.
bool ValueReader::string_fault(const char* at) {
  if (at != nullptr && starts_with_json_string(text_from(at))) {
    return field_fault(at, "unpaired surrogate escape");
  }
  return field_fault(at, "invalid string escape");
}

bool ValueReader::read_bool(od::value& value, bool& out) {
  const char* at = start(value);
  // type() judges by the first letter only: "tru" passes it, not get_bool().
  if (value.get_bool().get(out) != simdjson::SUCCESS) {
    return fail(at, "invalid literal " + ticked(trim_json_space(value.raw_json_token())));
  }
  return true;
}

bool ValueReader::read_number(od::value& value, Number& out) {
  const char* at = start(value);
  const std::string_view token = trim_json_space(value.raw_json_token());
  if (plain_number(value, out)) return true;
  const NumberSyntax syntax = number_syntax(token);
  if (syntax == NumberSyntax::kInvalid) return fail(at, "invalid number " + ticked(token));
  if (syntax == NumberSyntax::kInteger) {
    // A whole number too large for 64 bits, which get_number() refuses.
    double wide = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), wide);
    if (ec == std::errc{} && end == token.data() + token.size()) {
      out.value = wide;
      return true;
    }
  }
  return field_fault(at, "number out of range " + ticked(token));
}

// Reads and drops a value of any kind, checking only that it is JSON: a
// number of any size or precision, a string with any escape of the
// grammar. Nesting is bounded as for a read value.
bool ValueReader::skip(od::value& value, int depth) {
  const char* at = start(value);
  od::json_type type{};
  if (!type_of(value, type)) return false;
  switch (type) {
    case od::json_type::array: {
      if (deep(at, depth)) return false;
      od::array array;
      if (const auto code = value.get_array().get(array); code != simdjson::SUCCESS) {
        return container_fault(at, code);
      }
      for (auto result : array) {
        if (result.error() != simdjson::SUCCESS) {
          return fail(here(), "expected `,` or `]`");
        }
        if (!skip(result.value_unsafe(), depth + 1)) return false;
      }
      return true;
    }
    case od::json_type::object: {
      if (deep(at, depth)) return false;
      od::object object;
      if (const auto code = value.get_object().get(object); code != simdjson::SUCCESS) {
        return container_fault(at, code);
      }
      for (auto result : object) {
        if (result.error() != simdjson::SUCCESS) return fail(here(), "malformed object");
        od::field& field = result.value_unsafe();
        const char* key_at = field.key().raw() - 1;
        if (!starts_with_json_string(text_from(key_at))) {
          return fail(key_at, "invalid string escape");
        }
        if (!skip(field.value(), depth + 1)) return false;
      }
      return true;
    }
    case od::json_type::number: {
      // Left unread: the iterator steps over it.
      const std::string_view token = trim_json_space(value.raw_json_token());
      if (number_syntax(token) == NumberSyntax::kInvalid) {
        return fail(at, "invalid number " + ticked(token));
      }
      return true;
    }
    case od::json_type::string:
      if (!starts_with_json_string(text_from(at))) return fail(at, "invalid string escape");
      return true;
    case od::json_type::boolean: {
      bool flag = false;
      return read_bool(value, flag);
    }
    case od::json_type::null: {
      bool null = false;
      if (value.is_null().get(null) != simdjson::SUCCESS || !null) {
        return fail(at, "invalid literal " + ticked(trim_json_space(value.raw_json_token())));
      }
      return true;
    }
  }
  return fail(at, "expected a value");
}

}  // namespace kolvo
