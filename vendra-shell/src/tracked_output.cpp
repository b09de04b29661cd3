/*
 * Passes each write on to the wrapped stream's buffer and remembers whether the last character
 * accepted was a newline. No put area is set, so single characters arrive in overflow() and
 * nothing is held back here.
 */
#include "tracked_output.h"

namespace vendra_shell {

TrackedOutput::TrackedOutput(std::ostream& out) : target_(out.rdbuf()), stream_(this) {}

TrackedOutput::int_type TrackedOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int_type written = target_->sputc(traits_type::to_char_type(c));
  if (!traits_type::eq_int_type(written, traits_type::eof())) {
    at_line_start_ = traits_type::to_char_type(c) == '\n';
  }
  return written;
}

std::streamsize TrackedOutput::xsputn(const char* text, std::streamsize count) {
  const std::streamsize written = target_->sputn(text, count);
  // After a short write the last character taken decides, not the last one given.
  if (written > 0) at_line_start_ = text[written - 1] == '\n';
  return written;
}

int TrackedOutput::sync() { return target_->pubsync(); }

}  // namespace vendra_shell
