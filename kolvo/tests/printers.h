#pragma once

// Readable failure output for the seat records in the tests.

#include <ostream>

#include "kolvo/json_decode.h"
#include "kolvo/records.h"

namespace kolvo {

inline void PrintTo(const JsonError& error, std::ostream* os) {
  *os << "JsonError{\"" << error.message << "\", " << error.line << ", " << error.column << "}";
}
inline void PrintTo(const AvailableSeats& seats, std::ostream* os) { *os << debug_string(seats); }
inline void PrintTo(const TransportType& transport, std::ostream* os) {
  *os << debug_string(transport);
}

}  // namespace kolvo
