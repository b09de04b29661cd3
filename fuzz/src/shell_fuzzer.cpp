// The whole shell on arbitrary input lines and arbitrary answers.
//
// The input is parts separated by lines "%%": the first part is the standard
// input of a session, each further part the answer to the next request the
// session makes (after the start-up check, which always succeeds). An answer
// that begins with "!" is a transport failure; one that begins with "#" has
// the rest of its first line as its Content-Type.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>

#include "canned_answers.h"
#include "fuzz_check.h"
#include "utf8_check.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra-shell/settings.h"

namespace {

constexpr std::string_view kSeparator = "\n%%\n";

fuzz::CannedAnswer answer_of(std::string_view part) {
  fuzz::CannedAnswer answer;
  if (part.starts_with('!')) {
    answer.fails = true;
  } else if (part.starts_with('#')) {
    const auto line_end = part.find('\n');
    answer.content_type =
        std::string(part.substr(1, line_end == part.npos ? part.npos : line_end - 1));
    answer.body = line_end == part.npos ? "" : std::string(part.substr(line_end + 1));
  } else {
    answer.body = std::string(part);
  }
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto end = input.find(kSeparator);
  const std::string lines(input.substr(0, end));

  std::deque<fuzz::CannedAnswer> answers{{}};  // the start-up check
  while (end != std::string_view::npos) {
    input.remove_prefix(end + kSeparator.size());
    end = input.find(kSeparator);
    answers.push_back(answer_of(input.substr(0, end)));
  }
  fuzz::set_canned_answers(std::move(answers));

  std::istringstream in(lines);
  std::ostringstream out;
  vendra_shell::StreamLineSource source(in, out);
  const vendra_shell::Settings settings{
      .planner_base_url = "https://planner.invalid/bin/rest.exe/",
      .booking_base_url = "https://booking.invalid/api/netbutik/",
  };
  FUZZ_CHECK(vendra_shell::run(source, out, settings) == 0);
  // Every reply ends its line, so the output ends with the last prompt; lines
  // that are not UTF-8 are refused and answers are decoded to UTF-8, so
  // nothing else is ever written.
  const std::string output = out.str();
  FUZZ_CHECK(output.ends_with("> "));
  FUZZ_CHECK(fuzz::is_utf8(output));
  fuzz::set_canned_answers({});
  return 0;
}
