#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/answer_text.h"
#include "fuzz_check.h"
#include "utf8_check.h"

// The input's first line is the Content-Type header, the rest the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  const auto content_type = input.substr(0, line_end);
  const auto body =
      line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  const std::string text = base::answer_text(body, content_type);
  FUZZ_CHECK(fuzz::is_utf8(text));
  // Taking the body over gives the text that viewing it does.
  FUZZ_CHECK(base::answer_text(std::string(body), content_type) == text);
  return 0;
}
