#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json_string_scan.h"
#include "json_text.h"
#include "json_value_reader.h"
#include "record_fields.h"
#include "record_keys.h"

namespace kolvo {

// A list of records that reaches this many entries is taken for a long one
// (the journeys, ticket offers or seat entries of a large answer).
constexpr std::size_t kLongList = 1024;

// Walks the On-Demand iterator through the whole value exactly once. Every
// value is checked, skipped ones too, because On-Demand leaves unread values
// unchecked: a read one by its getter, a skipped one only for being JSON.
class RecordReader : public ValueReader {
 public:
  using ValueReader::ValueReader;

  template <class T>
  bool decode_root(T& out) {
    if (!read_root(out)) return false;
    const char* rest = nullptr;
    // Any token left after the root value is content after it; On-Demand
    // does not report that by itself.
    if (document().current_location().get(rest) == simdjson::SUCCESS) {
      return fail(rest, "trailing characters");
    }
    return true;
  }

 private:
  using ValueReader::read;

  // Roots: a list is an array; a record an object or an array.
  template <class T>
  bool read_root(std::vector<T>& out) {
    return read_list(document(), out, 1);
  }
  template <Record R>
  bool read_root(R& out) {
    return read_record(document(), out, 1);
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
    const char* end = text().data() + text().size();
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
};

}  // namespace kolvo
