/*
 * Builds a local ShellError from its kind alone, so each kind has one fixed text. The switch has
 * no default: a kind added without a case here would get an empty message.
 */
#include "vendra-shell/shell_error.h"

#include "shell.h"

namespace vendra_shell {

ShellError local_error(ShellError::Local::Kind kind) {
  using Kind = ShellError::Local::Kind;
  std::string_view message;
  switch (kind) {
    case Kind::kNoOrigin:
      message = kNoOrigin;
      break;
    case Kind::kNoDestination:
      message = kNoDestination;
      break;
    case Kind::kEmptyAnswer:
      message = "the journey search answered with no result";
      break;
    case Kind::kNoMatchingJourney:
      message = "unable to find matching journey";
      break;
  }
  return ShellError{ShellError::Local{kind, std::string(message)}};
}

}  // namespace vendra_shell
