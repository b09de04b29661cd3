#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "json_string_scan.h"
#include "json_text.h"
#include "kolvo/json_decode.h"
#include "kolvo/rfc3339.h"
#include "kolvo/values.h"

namespace kolvo {

namespace od = simdjson::ondemand;

// Far below the depth up to which simdjson's development checks keep their
// bookkeeping (1024), and far above anything the service sends.
constexpr int kMaxDepth = 128;

// The token between backticks, as messages quote a token, key or value.
std::string ticked(std::string_view token);

// What every step of the walk over an On-Demand document shares: the text,
// the parser and the document, the fault that ended the walk, and the
// readers of the single values a field holds. The records and lists above
// them are RecordReader's.
class ValueReader {
 public:
  ValueReader(std::string_view json, od::parser& parser, od::document& doc)
      : json_(json), parser_(parser), doc_(doc) {}

  JsonError error() const;

 protected:
  std::string_view text() const { return {json_.data(), json_.size()}; }
  std::string_view text_from(const char* at) const {
    return {at, static_cast<std::size_t>(json_.data() + json_.size() - at)};
  }
  od::document& document() { return doc_; }

  // Faults: each keeps its message and place and returns false; deep()
  // fails, and returns true, for a value nested too deep (it is called for
  // each container opened, so it is defined here).
  bool fail(const char* at, std::string message);
  [[gnu::cold, gnu::noinline]] bool field_fault(const char* at, std::string message);
  [[gnu::cold, gnu::noinline]] void name_field(std::string_view key);
  bool invalid_type(const char* at, od::json_type found, std::string_view expected);
  bool deep(const char* at, int depth) {
    if (depth <= kMaxDepth) return false;
    fail(at, "recursion limit exceeded");
    return true;
  }
  bool container_fault(const char* at, simdjson::error_code code);

  // Places in the text.
  const char* here();
  const char* closing();
  static const char* start(od::value& value) { return value.raw_json_token().data(); }
  const char* start(od::document&) { return here(); }

  template <class Source>
  bool type_of(Source& source, od::json_type& type) {
    if (source.type().get(type) != simdjson::SUCCESS)
      return fail(start(source), "expected a value");
    return true;
  }

  // The values of fields. Read for every value of every field, so defined
  // here, to be compiled with the walk that calls them; what a value that
  // simdjson does not read at once is taken for, and any value skipped, are
  // in json_value_checks.cpp.
  bool read(od::value& value, std::string& out, int) {
    std::string_view text;
    if (!read_string(value, start(value), "a string", text)) return false;
    // The view dies with the next document; the record keeps its own copy.
    // Appended to the emptied field rather than assigned: append copies
    // without the overlap checks of assign.
    out.clear();
    out.append(text);
    return true;
  }

  bool read(od::value& value, std::uint32_t& out, int) { return read_unsigned(value, out, "u32"); }
  bool read(od::value& value, std::uint8_t& out, int) { return read_unsigned(value, out, "u8"); }

  bool read(od::value& value, bool& out, int) {
    // A failed read leaves the value unread, to be judged as before.
    if (value.get_bool().get(out) == simdjson::SUCCESS) return true;
    const char* at = start(value);
    od::json_type type{};
    if (!type_of(value, type)) return false;
    if (type != od::json_type::boolean) return invalid_type(at, type, "a boolean");
    return read_bool(value, out);
  }

  bool read(od::value& value, Number& out, int) {
    // A number is read at once; a failure leaves the value unread.
    if (plain_number(value, out)) return true;
    const char* at = start(value);
    od::json_type type{};
    if (!type_of(value, type)) return false;
    if (type != od::json_type::number) return invalid_type(at, type, "a number");
    return read_number(value, out);
  }

  bool read(od::value& value, DateTime& out, int) {
    const char* at = start(value);
    std::string_view text;
    if (!read_string(value, at, "a date-time string", text)) return false;
    const auto parsed = parse_rfc3339(text);
    if (!parsed) return fail(at, "invalid date-time " + ticked(text));
    out = *parsed;
    return true;
  }

  // The text of the string `raw` whose closing quote is at `end`, unescaped
  // into unescaped_, which simdjson's unescaping may write past the text
  // into by up to its padding; false for an escape that names no character.
  bool unescape(od::raw_json_string raw, const char* end, std::string_view& text) {
    const auto length = static_cast<std::size_t>(end - raw.raw());
    if (unescaped_.size() < length + simdjson::SIMDJSON_PADDING) {
      unescaped_.resize(length + simdjson::SIMDJSON_PADDING);
    }
    auto* to = reinterpret_cast<std::uint8_t*>(unescaped_.data());
    return parser_.unescape(raw, to).get(text) == simdjson::SUCCESS;
  }

  bool skip(od::value& value, int depth);

 private:
  // The text of a string value; `expected` names what a value of another
  // kind fails as. The value is read first and its kind looked at only when
  // that fails, which leaves a value of another kind unread.
  bool read_string(od::value& value, const char* at, std::string_view expected,
                   std::string_view& text) {
    // A string without escapes is its own text, read where it stands: the
    // indexing pass has checked its bytes, and that it is closed. One with
    // escapes is unescaped as get_string() does, into a buffer of our own.
    if (at != nullptr && *at == '"') {
      const char* end = find_quote_or_backslash(at + 1);
      od::raw_json_string raw;
      if (value.get_raw_json_string().get(raw) == simdjson::SUCCESS) {
        if (*end == '"') {
          text = std::string_view(at + 1, static_cast<std::size_t>(end - at - 1));
          return true;
        }
        if (unescape(raw, closing_quote(end), text)) return true;
        return string_fault(at);
      }
    }
    const auto code = value.get_string().get(text);
    if (code == simdjson::SUCCESS) return true;
    if (code != simdjson::INCORRECT_TYPE) return string_fault(at);
    od::json_type type{};
    if (!type_of(value, type)) return false;
    return invalid_type(at, type, expected);
  }

  template <class T>
  bool read_unsigned(od::value& value, T& out, std::string_view kind) {
    // The value's own text stays known after it is read, so it is looked up
    // only for a message.
    const auto out_of_range = [&] {
      const std::string_view raw = value.raw_json_token();
      return fail(raw.data(), "invalid value: integer " + ticked(trim_json_space(raw)) +
                                  ", expected " + std::string(kind));
    };
    // The usual case: simdjson reads only plain whole numbers without a sign
    // or leading zeros, and leaves anything else unread, to be judged below.
    std::uint64_t whole = 0;
    if (value.get_uint64().get(whole) == simdjson::SUCCESS) {
      if (whole > std::numeric_limits<T>::max()) return out_of_range();
      out = static_cast<T>(whole);
      return true;
    }
    const std::string_view raw = value.raw_json_token();
    const char* at = raw.data();
    od::json_type type{};
    if (!type_of(value, type)) return false;
    if (type != od::json_type::number) return invalid_type(at, type, kind);
    const std::string_view token = trim_json_space(raw);
    const NumberSyntax syntax = number_syntax(token);
    if (syntax == NumberSyntax::kInvalid) return fail(at, "invalid number " + ticked(token));
    if (syntax == NumberSyntax::kDecimal) {
      return fail(
          at, "invalid type: floating point " + ticked(token) + ", expected " + std::string(kind));
    }
    if (token.front() == '-') {
      // Only -0 is a whole number of 0 or more.
      std::int64_t negative = 0;
      if (value.get_int64().get(negative) != simdjson::SUCCESS || negative != 0) {
        return out_of_range();
      }
      out = 0;
      return true;
    }
    if (value.get_uint64().get(whole) != simdjson::SUCCESS ||
        whole > std::numeric_limits<T>::max()) {
      return out_of_range();
    }
    out = static_cast<T>(whole);
    return true;
  }

  // A number simdjson can read, in the form it was written in.
  static bool plain_number(od::value& value, Number& out) {
    auto parsed = value.get_number();
    if (parsed.error() != simdjson::SUCCESS) return false;
    const od::number& number = parsed.value_unsafe();
    switch (number.get_number_type()) {
      case od::number_type::unsigned_integer:
        out.value = number.get_uint64();
        return true;
      case od::number_type::signed_integer:
        // simdjson gives small whole numbers as signed; only a negative one
        // (not -0) keeps that form here.
        if (number.get_int64() < 0) {
          out.value = number.get_int64();
        } else {
          out.value = static_cast<std::uint64_t>(number.get_int64());
        }
        return true;
      case od::number_type::floating_point_number:
        out.value = number.get_double();
        return true;
    }
    return false;
  }

  [[gnu::cold, gnu::noinline]] bool string_fault(const char* at);
  bool read_bool(od::value& value, bool& out);
  bool read_number(od::value& value, Number& out);

  std::string_view json_;  // padded past its end
  od::parser& parser_;
  od::document& doc_;
  // Strings with escapes are unescaped here rather than in the parser's own
  // buffer, which would take as much fresh memory as all of them together.
  std::string unescaped_;
  std::size_t fault_offset_ = 0;
  std::string fault_message_;
  bool fault_names_field_ = false;
};

}  // namespace kolvo
