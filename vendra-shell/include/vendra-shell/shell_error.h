#pragma once

#include <string>
#include <variant>

#include "kolvo/seat_client.h"
#include "vendra/planner_error.h"

namespace vendra_shell {

// The error of the shell's own operations. It has no text for the user:
// each command prints its own fixed line, and only a Local message as such.
struct ShellError {
  struct Vendra {
    vendra::PlannerError error;
  };
  struct Kolvo {
    kolvo::SeatError error;
  };
  struct DateTimeParse {
    std::string kind;  // what did not parse, e.g. "invalid date"
  };
  // The shell refused the operation itself; the kind tells the cases
  // apart, the message is what is shown.
  struct Local {
    enum class Kind { kNoOrigin, kNoDestination, kEmptyAnswer, kNoMatchingJourney };
    Kind kind;
    std::string message;
  };
  std::variant<Vendra, Kolvo, DateTimeParse, Local> variant;
};

// A Local error of the kind, with its message.
ShellError local_error(ShellError::Local::Kind kind);

}  // namespace vendra_shell
