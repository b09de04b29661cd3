#include "vendra-shell/line_source.h"

#include <istream>
#include <new>
#include <ostream>
#include <streambuf>

namespace vendra_shell {
namespace {

using Traits = std::istream::traits_type;

// Up to the end of the line; true when a line feed ended it.
bool skip_line(std::streambuf& input) {
  for (auto c = input.sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = input.sbumpc()) {
    if (Traits::to_char_type(c) == '\n') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> StreamLineSource::read_line(std::string_view prompt) {
  out_ << prompt;
  out_.flush();
  std::istream::sentry ready(in_, true);
  if (!ready) return std::nullopt;
  std::streambuf& input = *in_.rdbuf();
  std::string line;
  bool any = false;
  try {
    // Byte by byte, each taken only once it is kept: a failed allocation
    // must not look like the end of input, as it would to std::getline.
    for (auto c = input.sgetc(); !Traits::eq_int_type(c, Traits::eof()); c = input.sgetc()) {
      any = true;
      if (Traits::to_char_type(c) == '\n') {
        input.sbumpc();
        return line;
      }
      line.push_back(Traits::to_char_type(c));
      input.sbumpc();
    }
  } catch (const std::bad_alloc&) {
    // The line cannot be held: it is dropped whole, so that its rest is not
    // read as a line of its own.
    if (!skip_line(input)) in_.setstate(std::ios::eofbit);
    throw;
  }
  // A last line without a line feed still arrives; only nothing at all fails.
  in_.setstate(std::ios::eofbit);
  if (!any) {
    in_.setstate(std::ios::failbit);
    return std::nullopt;
  }
  return line;
}

}  // namespace vendra_shell
