#pragma once

#include <simdjson.h>

namespace kolvo {

// One parser per thread for every kind of answer, kept between answers, so
// that its buffers are allocated once and grow only for a larger answer than
// any before; a function's own would be one per record type, each holding
// the index of the last answer it read.
simdjson::ondemand::parser& thread_parser();

// Drops the parser's buffers when it leaves the scope of an answer whose
// index was large (thread_parser.cpp says how large).
class ParserRelease {
 public:
  explicit ParserRelease(simdjson::ondemand::parser& parser) : parser_(parser) {}
  ~ParserRelease();
  ParserRelease(const ParserRelease&) = delete;
  ParserRelease& operator=(const ParserRelease&) = delete;

 private:
  simdjson::ondemand::parser& parser_;
};

}  // namespace kolvo
