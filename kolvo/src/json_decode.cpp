#include "kolvo/json_decode.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "json_text.h"
#include "kolvo/rfc3339.h"
#include "record_fields.h"

namespace kolvo {
namespace {

namespace od = simdjson::ondemand;

// Far below the depth up to which simdjson's development checks keep their
// bookkeeping (1024), and far above anything the service sends.
constexpr int kMaxDepth = 128;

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

std::string ticked(std::string_view token) {
  std::string text;
  text.reserve(token.size() + 2);
  text += '`';
  text += token;
  text += '`';
  return text;
}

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

// A list of records that reaches this many entries is taken for a long one
// (the journeys, ticket offers or seat entries of a large answer).
constexpr std::size_t kLongList = 1024;

// Which fields of a record an object gave. The records have far fewer fields
// than this; one with more could not be read.
constexpr std::size_t kMaxFields = 64;
using GivenFields = std::bitset<kMaxFields>;

// The first double quote or backslash from `p` on. The text is padded and
// holds one of them ahead, so it is read a word at a time.
const char* find_quote_or_backslash(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    for (;; p += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t quotes = word ^ (kOnes * '"');
      const std::uint64_t backslashes = word ^ (kOnes * '\\');
      // A high bit for each zero byte; wrong ones only after a true one.
      const std::uint64_t found =
          ((quotes - kOnes) & ~quotes & kHighs) | ((backslashes - kOnes) & ~backslashes & kHighs);
      if (found != 0) return p + std::countr_zero(found) / 8;
    }
  }
  while (*p != '"' && *p != '\\') ++p;
  return p;
}

// The closing quote of the string whose text starts at `p`, past any escape.
// The indexing pass has checked that the string is closed.
const char* closing_quote(const char* p) {
  for (p = find_quote_or_backslash(p); *p == '\\'; p = find_quote_or_backslash(p + 2)) {
  }
  return p;
}

// Walks the On-Demand iterator through the whole value exactly once. Every
// value is checked, skipped ones too, because On-Demand leaves unread values
// unchecked: a read one by its getter, a skipped one only for being JSON.
class Decoder {
 public:
  Decoder(std::string_view json, od::parser& parser, od::document& doc)
      : json_(json), parser_(parser), doc_(doc) {}

  template <class T>
  bool decode_root(T& out) {
    if (!read_root(out)) return false;
    const char* rest = nullptr;
    // Any token left after the root value is content after it; On-Demand
    // does not report that by itself.
    if (doc_.current_location().get(rest) == simdjson::SUCCESS) {
      return fail(rest, "trailing characters");
    }
    return true;
  }

  JsonError error() const {
    const auto [line, column] = line_and_column(text(), fault_offset_);
    return JsonError{fault_message_, line, column};
  }

 private:
  std::string_view text() const { return {json_.data(), json_.size()}; }
  std::string_view text_from(const char* at) const {
    return {at, static_cast<std::size_t>(json_.data() + json_.size() - at)};
  }

  bool fail(const char* at, std::string message) {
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
  [[gnu::cold, gnu::noinline]] bool field_fault(const char* at, std::string message) {
    fault_names_field_ = true;
    return fail(at, std::move(message));
  }
  [[gnu::cold, gnu::noinline]] void name_field(std::string_view key) {
    if (!fault_names_field_) return;
    fault_names_field_ = false;
    fault_message_ += " in field " + ticked(key);
  }

  // Where the iterator stands, or the end of the text once all is read.
  const char* here() {
    const char* at = nullptr;
    if (doc_.current_location().get(at) != simdjson::SUCCESS) return json_.data() + json_.size();
    return at;
  }

  // The bracket that closed the container just read: the last thing before
  // the iterator's position but white space.
  const char* closing() {
    const char* begin = json_.data();
    const char* at = std::min(here(), begin + json_.size());
    while (at > begin && is_json_space(at[-1])) --at;
    return at > begin ? at - 1 : at;
  }

  static const char* start(od::value& value) { return value.raw_json_token().data(); }
  const char* start(od::document&) { return here(); }

  template <class Source>
  bool type_of(Source& source, od::json_type& type) {
    if (source.type().get(type) != simdjson::SUCCESS)
      return fail(start(source), "expected a value");
    return true;
  }

  bool invalid_type(const char* at, od::json_type found, std::string_view expected) {
    return fail(at, "invalid type: " + std::string(type_name(found)) + ", expected " +
                        std::string(expected));
  }

  bool deep(const char* at, int depth) {
    if (depth <= kMaxDepth) return false;
    fail(at, "recursion limit exceeded");
    return true;
  }

  // Roots: a list is an array; a record an object or an array.
  template <class T>
  bool read_root(std::vector<T>& out) {
    return read_list(doc_, out, 1);
  }
  template <Record R>
  bool read_root(R& out) {
    return read_record(doc_, out, 1);
  }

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

  // A string that simdjson could not unescape. A \u escape of a lone
  // surrogate is JSON, but names no character.
  [[gnu::cold, gnu::noinline]] bool string_fault(const char* at) {
    if (at != nullptr && starts_with_json_string(text_from(at))) {
      return field_fault(at, "unpaired surrogate escape");
    }
    return field_fault(at, "invalid string escape");
  }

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

  template <class T>
  bool read(od::value& value, std::vector<T>& out, int depth) {
    return read_list(value, out, depth);
  }

  template <Record R>
  bool read(od::value& value, R& out, int depth) {
    return read_record(value, out, depth);
  }

  // A long list that is full gets room for as many more entries of the size
  // of those so far as the rest of the text could hold, once: growing by
  // doubling would hold the old entries and the new block at once, and move
  // every entry again at each step. Room never written is never touched, so
  // an estimate too large costs address space, not memory.
  template <class T>
  void reserve_rest(std::vector<T>& out, const char* list_at, const char* entry_at) {
    const char* end = json_.data() + json_.size();
    if (entry_at == nullptr || entry_at <= list_at || entry_at > end) return;
    const auto per_entry = static_cast<std::size_t>(entry_at - list_at) / out.size();
    if (per_entry == 0) return;
    // Never less than doubling: shorter entries later than the first ones
    // must not make it grow by little at a time.
    const std::size_t rest = static_cast<std::size_t>(end - entry_at) / per_entry + 1;
    out.reserve(out.size() + std::max(rest, out.size()));
  }

  template <class Source, class T>
  bool read_list(Source& source, std::vector<T>& out, int depth) {
    const char* at = start(source);
    // Opened at once; a value of another kind is left unread, to be judged
    // by its kind.
    auto opened = source.get_array();
    const auto code = opened.error();
    if (code == simdjson::INCORRECT_TYPE) {
      od::json_type type{};
      if (!type_of(source, type)) return false;
      return invalid_type(at, type, "an array");
    }
    if (deep(at, depth)) return false;
    if (code != simdjson::SUCCESS) return container_fault(at, code);
    for (auto result : opened.value_unsafe()) {
      if (result.error() != simdjson::SUCCESS) {
        return fail(here(), "expected `,` or `]`");
      }
      od::value& element = result.value_unsafe();
      if constexpr (std::is_same_v<T, std::string> || std::is_integral_v<T>) {
        // A scalar's token reaches to the next one: a comma after the first
        // entry means a second, and the list starts with room for both
        // instead of growing at once.
        if (out.empty()) {
          const std::string_view token = element.raw_json_token();
          if (token.data()[token.size()] == ',') out.reserve(2);
        }
      } else if (out.size() == out.capacity() && out.size() >= kLongList) {
        reserve_rest(out, at, start(element));
      }
      // Read in place: a failure drops the whole answer, so a half-read entry
      // is never seen.
      if (!read(element, out.emplace_back(), depth + 1)) return false;
    }
    return true;
  }

  template <class Source, Record R>
  bool read_record(Source& source, R& out, int depth) {
    const char* at = start(source);
    // An object, the usual form, is opened at once; a value of another kind
    // is left unread, to be judged by its kind.
    auto opened = source.get_object();
    if (const auto code = opened.error(); code != simdjson::INCORRECT_TYPE) {
      if (deep(at, depth)) return false;
      if (code != simdjson::SUCCESS) return container_fault(at, code);
      return read_fields(opened.value_unsafe(), out, depth);
    }
    od::json_type type{};
    if (!type_of(source, type)) return false;
    if (type == od::json_type::array) {
      if (deep(at, depth)) return false;
      od::array array;
      if (const auto code = source.get_array().get(array); code != simdjson::SUCCESS) {
        return container_fault(at, code);
      }
      return read_values(array, out, depth);
    }
    return invalid_type(at, type, std::string(RecordFields<R>::kName) + " as an object or array");
  }

  // simdjson refuses a root container whose brackets do not balance up to
  // the end of the text, without saying where; the text itself tells.
  bool container_fault(const char* at, simdjson::error_code code) {
    if (code != simdjson::INCOMPLETE_ARRAY_OR_OBJECT)
      return fail(at, simdjson::error_message(code));
    const BracketFault fault = root_bracket_fault(text());
    return fail(json_.data() + fault.offset, fault.message);
  }

  // Reads the value into the field at `index` of the record's field order.
  template <Record R>
  bool read_field(od::value& value, R& out, std::size_t index, int depth) {
    bool ok = true;
    std::size_t position = 0;
    RecordFields<R>::visit(out, [&](std::string_view, std::string_view key, auto& member) {
      if (position++ != index) return;
      ok = read(value, member, depth);
      if (!ok) name_field(key);
    });
    return ok;
  }

  template <Record R>
  bool read_fields(od::object& object, R& out, int depth) {
    const std::vector<std::string_view>& keys = field_keys<R>();
    const std::size_t fields = keys.size();
    if (fields > kMaxFields) return fail(here(), "record with too many fields");
    GivenFields seen;
    auto it = object.begin();
    const auto end = object.end();

    // The service writes the keys in the record's order: as long as it does,
    // each value goes straight into its member. The first field that breaks
    // the order is left to the general loop below. One state, tested once
    // for each field, says which.
    enum class Pass { kInOrder, kOutOfOrder, kFailed };
    Pass pass = Pass::kInOrder;
    std::optional<od::field> pending;
    std::size_t matched = 0;
    RecordFields<R>::visit(out, [&](std::string_view, std::string_view key, auto& member) {
      if (pass != Pass::kInOrder) return;
      if (!(it != end)) {
        pass = Pass::kOutOfOrder;
        return;
      }
      // Each result is used where it stands, here and below: copying a field
      // or value out of its result stalls on the copy.
      auto taken = *it;
      if (taken.error() != simdjson::SUCCESS) {
        fail(here(), "malformed object");
        pass = Pass::kFailed;
        return;
      }
      od::field& field = taken.value_unsafe();
      // No key of a record holds a backslash or a quote, so a raw key equal
      // to one is written without escapes and is its own text.
      if (!field.key().unsafe_is_equal(key)) {
        pending.emplace(std::move(field));
        pass = Pass::kOutOfOrder;
        return;
      }
      ++matched;
      if (!read(field.value(), member, depth + 1)) {
        pass = Pass::kFailed;
        return;
      }
      ++it;
    });
    if (pass == Pass::kFailed) {
      // The value that failed is the last one matched, if any.
      if (matched > 0) name_field(keys[matched - 1]);
      return false;
    }
    // The fields read in order are the first `matched` of the record.
    if (matched > 0) seen = GivenFields(~std::uint64_t{0} >> (kMaxFields - matched));

    // Keys out of order, unknown or repeated: the key after the last one
    // found is still tried first.
    std::size_t expected = matched;
    const auto read_any = [&](od::field& field) {
      // The raw key must be taken before unescaping consumes it.
      const char* key_at = field.key().raw() - 1;
      std::string_view key;
      std::size_t index = fields;
      if (expected < fields && field.key().unsafe_is_equal(keys[expected])) {
        index = expected;
        key = keys[index];
      } else {
        // Keys compare by their unescaped text: "a\u0041" is the key "aA".
        // One that cannot be unescaped, for a lone surrogate, is no key of
        // a record. One without escapes is its own text.
        const char* key_end = find_quote_or_backslash(key_at + 1);
        bool named = true;
        if (*key_end == '"') {
          key = std::string_view(key_at + 1, static_cast<std::size_t>(key_end - key_at - 1));
        } else {
          named = unescape(field.key(), closing_quote(key_end), key);
        }
        if (named) {
          index = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
        } else if (!starts_with_json_string(text_from(key_at))) {
          return fail(key_at, "invalid string escape");
        }
      }
      if (index < fields) expected = index + 1;
      if (index == fields) return skip(field.value(), depth + 1);
      if (seen[index]) return fail(key_at, "duplicate field " + ticked(key));
      seen[index] = true;
      return read_field(field.value(), out, index, depth + 1);
    };
    if (pending) {
      if (!read_any(*pending)) return false;
      ++it;
    }
    // Whatever follows the fields read in order is read too: more keys, or
    // a fault in the object.
    for (; it != end; ++it) {
      auto taken = *it;
      if (taken.error() != simdjson::SUCCESS) return fail(here(), "malformed object");
      if (!read_any(taken.value_unsafe())) return false;
    }
    // Only fields of the record are marked, so a full count means none is
    // missing; the first missing one is looked for only when one is.
    if (seen.count() == fields) return true;
    for (std::size_t i = 0; i < fields; ++i) {
      if (!seen[i]) return fail(closing(), "missing field " + ticked(keys[i]));
    }
    return true;
  }

  template <Record R>
  bool read_values(od::array& array, R& out, int depth) {
    const std::size_t fields = field_count<R>();
    std::size_t length = 0;
    for (auto result : array) {
      if (result.error() != simdjson::SUCCESS) {
        return fail(here(), "expected `,` or `]`");
      }
      od::value& element = result.value_unsafe();
      // Values beyond the record's fields are still read, to give the length.
      const bool ok =
          length < fields ? read_field(element, out, length, depth + 1) : skip(element, depth + 1);
      if (!ok) return false;
      ++length;
    }
    if (length != fields) {
      return fail(closing(), "invalid length " + std::to_string(length) + ", expected " +
                                 std::to_string(fields) + " values for " +
                                 std::string(RecordFields<R>::kName));
    }
    return true;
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

  bool read_bool(od::value& value, bool& out) {
    const char* at = start(value);
    // type() judges by the first letter only: "tru" passes it, not get_bool().
    if (value.get_bool().get(out) != simdjson::SUCCESS) {
      return fail(at, "invalid literal " + ticked(trim_json_space(value.raw_json_token())));
    }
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

  bool read_number(od::value& value, Number& out) {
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
  bool skip(od::value& value, int depth) {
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

// Faults found while indexing the text, before any value is read.
JsonError indexing_error(std::string_view text, simdjson::error_code code) {
  std::size_t offset = 0;
  std::string message;
  switch (code) {
    case simdjson::EMPTY:
      offset = text.size();
      message = "no JSON value";
      break;
    case simdjson::UTF8_ERROR:
      offset = invalid_utf8_offset(text);
      message = "invalid UTF-8";
      break;
    case simdjson::UNESCAPED_CHARS:
      offset = string_fault_offset(text);
      message = "control character in string";
      break;
    case simdjson::UNCLOSED_STRING:
      offset = string_fault_offset(text);
      message = "unclosed string";
      break;
    default:
      message = simdjson::error_message(code);
      break;
  }
  const auto [line, column] = line_and_column(text, offset);
  return JsonError{std::move(message), line, column};
}

// One parser per thread for every kind of answer, kept between answers, so
// that its buffers are allocated once and grow only for a larger answer than
// any before; a function's own would be one per record type, each holding
// the index of the last answer it read.
od::parser& thread_parser() {
  thread_local od::parser parser;
  return parser;
}

// Past this size the parser's buffers are given back once the answer is
// read: its index is about as large as the answer, and would otherwise stay
// while the next answers arrive. Usual answers are far smaller.
constexpr std::size_t kLargestKeptCapacity = std::size_t{16} << 20;

class ParserRelease {
 public:
  explicit ParserRelease(od::parser& parser) : parser_(parser) {}
  ~ParserRelease() {
    if (parser_.capacity() > kLargestKeptCapacity) parser_ = od::parser{};
  }
  ParserRelease(const ParserRelease&) = delete;
  ParserRelease& operator=(const ParserRelease&) = delete;

 private:
  od::parser& parser_;
};

}  // namespace

template <class T>
base::Result<T, JsonError> decode_json(std::string_view text, std::size_t capacity) {
  static_assert(base::kTextSlack >= simdjson::SIMDJSON_PADDING,
                "answer texts leave the indexer room to read past their end");
  // The indexer reads past the end of the text: it needs its padding, which
  // answer texts have and any other text gets in a copy.
  std::optional<simdjson::padded_string> copy;
  simdjson::padded_string_view json(text.data(), text.size(), capacity);
  if (capacity < text.size() + simdjson::SIMDJSON_PADDING) {
    copy.emplace(text);
    json = *copy;
  }
  od::parser& parser = thread_parser();
  const ParserRelease release(parser);
  od::document doc;
  if (const auto code = parser.iterate(json).get(doc); code != simdjson::SUCCESS) {
    return base::fail(indexing_error(text, code));
  }
  Decoder decoder(json, parser, doc);
  T value{};
  if (!decoder.decode_root(value)) return base::fail(decoder.error());
  return value;
}

template base::Result<JourneySearchResult, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<Journey, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<JourneyStretch, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<TransportType, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<TicketInstance, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<HimMessage, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<ProductNotification, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<AvailableSeatResult, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<AvailableSeats, JsonError> decode_json(std::string_view, std::size_t);
template base::Result<std::vector<JourneySearchResult>, JsonError> decode_json(std::string_view,
                                                                               std::size_t);
template base::Result<std::vector<AvailableSeats>, JsonError> decode_json(std::string_view,
                                                                          std::size_t);

base::Result<std::vector<JourneySearchResult>, JsonError> decode_journey_search(
    std::string_view text, std::size_t capacity) {
  return decode_json<std::vector<JourneySearchResult>>(text, capacity);
}

base::Result<AvailableSeatResult, JsonError> decode_available_seat_result(std::string_view text,
                                                                          std::size_t capacity) {
  return decode_json<AvailableSeatResult>(text, capacity);
}

}  // namespace kolvo
