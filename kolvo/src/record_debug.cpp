#include <cstdint>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "kolvo/records.h"
#include "kolvo/values.h"
#include "record_fields.h"

namespace kolvo {
namespace {

void append(std::string& out, const std::string& text) { base::append_debug_text(out, text); }
void append(std::string& out, std::uint32_t value) { out += std::to_string(value); }
// Not a character: u8 fields are small numbers.
void append(std::string& out, std::uint8_t value) { out += std::to_string(unsigned{value}); }
void append(std::string& out, bool value) { out += value ? "true" : "false"; }
void append(std::string& out, const Number& value) { out += debug_string(value); }
void append(std::string& out, const DateTime& value) { out += debug_string(value); }

template <Record R>
void append(std::string& out, const R& record);

template <class T>
void append(std::string& out, const std::vector<T>& list) {
  out += '[';
  bool first = true;
  for (const T& element : list) {
    if (!first) out += ", ";
    first = false;
    append(out, element);
  }
  out += ']';
}

template <Record R>
void append(std::string& out, const R& record) {
  out += RecordFields<R>::kName;
  out += " { ";
  bool first = true;
  RecordFields<R>::visit(record, [&](std::string_view name, std::string_view, const auto& member) {
    if (!first) out += ", ";
    first = false;
    out += name;
    out += ": ";
    append(out, member);
  });
  out += " }";
}

template <class T>
std::string render(const T& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace

std::string debug_string(const Journey& journey) { return render(journey); }
std::string debug_string(const JourneyStretch& stretch) { return render(stretch); }
std::string debug_string(const TransportType& transport_type) { return render(transport_type); }
std::string debug_string(const TicketInstance& ticket) { return render(ticket); }
std::string debug_string(const HimMessage& message) { return render(message); }
std::string debug_string(const ProductNotification& notification) { return render(notification); }
std::string debug_string(const AvailableSeats& seats) { return render(seats); }
std::string debug_string(const std::vector<AvailableSeats>& seats) { return render(seats); }

}  // namespace kolvo
