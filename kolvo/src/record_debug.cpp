/*
 * Renders records, numbers and date-times as one line of text, either into a string or straight to
 * a stream. The public functions at the end pick `render` or `write`, and both hand a DebugSink to
 * the `append` overload for the value's type. Records and lists call `append` again for their
 * members and elements, so nested values come out in place, in the order RecordFields gives.
 */
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "kolvo/records.h"
#include "kolvo/values.h"
#include "record_fields.h"
#include "value_debug.h"

namespace kolvo {
namespace {

using base::DebugSink;

void append(DebugSink& out, const std::string& text) { out.append_quoted(text); }
void append(DebugSink& out, std::uint32_t value) {
  // The longest value, 4294967295, has ten digits, so to_chars cannot run out of room and its
  // `ptr` is the end of the text.
  char* at = out.room(10);
  out.commit(std::to_chars(at, at + 10, value).ptr);
}
// Not a character: u8 fields are small numbers.
void append(DebugSink& out, std::uint8_t value) { append(out, std::uint32_t{value}); }
void append(DebugSink& out, bool value) { out.append(value ? "true" : "false"); }
void append(DebugSink& out, const Number& value) { append_debug(out, value); }
void append(DebugSink& out, const DateTime& value) { append_debug(out, value); }

// Declared ahead because the list overload calls it for lists of records, while records in turn
// hold lists.
template <Record R>
void append(DebugSink& out, const R& record);

template <class T>
void append(DebugSink& out, const std::vector<T>& list) {
  out.append('[');
  bool first = true;
  for (const T& element : list) {
    // The separator goes before every element but the first, so an empty list gives "[]".
    if (!first) out.append(", ");
    first = false;
    append(out, element);
    out.piece_done();
  }
  out.append(']');
}

template <Record R>
void append(DebugSink& out, const R& record) {
  out.append(RecordFields<R>::kName);
  out.append(" { ");
  bool first = true;
  // The JSON key goes unused: the text shows C++ names, as in "AvailableSeats { search_id: 4711,
  // journey_id: 2, ...". The member's type picks the overload at compile time.
  RecordFields<R>::visit(record, [&](std::string_view name, std::string_view, const auto& member) {
    if (!first) out.append(", ");
    first = false;
    out.append(name);
    out.append(": ");
    append(out, member);
  });
  out.append(" }");
}

template <class T>
std::string render(const T& value) {
  std::string text;
  {
    // The sink writes into `text`, so its block ends before the string is returned.
    DebugSink out(text);
    append(out, value);
  }
  return text;
}

template <class T>
void write(std::ostream& stream, const T& value) {
  // Declared before the sink, and so destroyed after it.
  std::string buffer;
  DebugSink out(buffer, stream);
  append(out, value);
  out.flush();
}

}  // namespace

std::string debug_string(const Number& number) { return render(number); }
std::string debug_string(const DateTime& date_time) { return render(date_time); }
std::string debug_string(const Journey& journey) { return render(journey); }
std::string debug_string(const JourneyStretch& stretch) { return render(stretch); }
std::string debug_string(const TransportType& transport_type) { return render(transport_type); }
std::string debug_string(const TicketInstance& ticket) { return render(ticket); }
std::string debug_string(const HimMessage& message) { return render(message); }
std::string debug_string(const ProductNotification& notification) { return render(notification); }
std::string debug_string(const AvailableSeats& seats) { return render(seats); }
std::string debug_string(const std::vector<AvailableSeats>& seats) { return render(seats); }

void write_debug(std::ostream& out, const Journey& journey) { write(out, journey); }
void write_debug(std::ostream& out, const JourneyStretch& stretch) { write(out, stretch); }
void write_debug(std::ostream& out, const TransportType& transport_type) {
  write(out, transport_type);
}
void write_debug(std::ostream& out, const TicketInstance& ticket) { write(out, ticket); }
void write_debug(std::ostream& out, const HimMessage& message) { write(out, message); }
void write_debug(std::ostream& out, const ProductNotification& notification) {
  write(out, notification);
}
void write_debug(std::ostream& out, const AvailableSeats& seats) { write(out, seats); }
void write_debug(std::ostream& out, const std::vector<AvailableSeats>& seats) { write(out, seats); }

}  // namespace kolvo
