#include "vendra-shell/line_source.h"

#include <istream>
#include <ostream>

namespace vendra_shell {

std::optional<std::string> StreamLineSource::read_line(std::string_view prompt) {
  out_ << prompt;
  out_.flush();
  std::string line;
  // A last line without a line feed still arrives; only nothing at all fails.
  if (!std::getline(in_, line)) return std::nullopt;
  return line;
}

}  // namespace vendra_shell
