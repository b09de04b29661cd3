/*
 * Turns a JSON text into a record in two stages: simdjson first indexes the whole text, then a
 * RecordReader walks the values into the result. Faults of the first stage are located here by
 * searching the text again; those of the second come from the reader. The parser is borrowed from
 * thread_parser(), and the text, parser and document must stay alive while the reader works.
 */
#include "kolvo/json_decode.h"

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_record_reader.h"
#include "json_text.h"
#include "thread_parser.h"

namespace kolvo {
namespace {

// Faults found while indexing the text, before any value is read.
JsonError indexing_error(std::string_view text, simdjson::error_code code) {
  // simdjson reports a code without a position, so the cases find their own offset; codes of the
  // default case keep 0, the start of the text.
  std::size_t offset = 0;
  std::string message;
  switch (code) {
    case simdjson::EMPTY:
      // Nothing but white space was found, so the fault is put at the end: a text of three blanks
      // gives offset 3.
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

}  // namespace

template <class T>
base::Result<T, JsonError> decode_json(std::string_view text, std::size_t capacity) {
  static_assert(base::kTextSlack >= simdjson::SIMDJSON_PADDING,
                "answer texts leave the indexer room to read past their end");
  // The indexer reads past the end of the text: it needs its padding, which
  // answer texts have and any other text gets in a copy.
  std::optional<simdjson::padded_string> copy;
  simdjson::padded_string_view json(text.data(), text.size(), capacity);
  // With a padding of 64, a text of 100 bytes is read in place from a capacity of 164 on and
  // copied at 163. The copy must live until the function returns, because the document points into
  // it.
  if (capacity < text.size() + simdjson::SIMDJSON_PADDING) {
    copy.emplace(text);
    json = *copy;
  }
  od::parser& parser = thread_parser();
  // Declared before the document and the reader, so it is destroyed after both.
  const ParserRelease release(parser);
  od::document doc;
  if (const auto code = parser.iterate(json).get(doc); code != simdjson::SUCCESS) {
    // Offsets are taken in the caller's text, which holds the same bytes as the copy.
    return base::fail(indexing_error(text, code));
  }
  RecordReader decoder(json, parser, doc);
  T value{};
  if (!decoder.decode_root(value)) return base::fail(decoder.error());
  return value;
}

// The header only declares the template, so a type missing from this list would compile in other
// sources but fail to link.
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
