#include "thread_parser.h"

#include <cstddef>

namespace kolvo {
namespace {

// Past this size the parser's buffers are given back once the answer is
// read: its index is about as large as the answer, and would otherwise stay
// while the next answers arrive. Usual answers are far smaller.
constexpr std::size_t kLargestKeptCapacity = std::size_t{16} << 20;

}  // namespace

simdjson::ondemand::parser& thread_parser() {
  thread_local simdjson::ondemand::parser parser;
  return parser;
}

ParserRelease::~ParserRelease() {
  if (parser_.capacity() > kLargestKeptCapacity) parser_ = simdjson::ondemand::parser{};
}

}  // namespace kolvo
