#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace fuzz {

// What the fake HTTP client answers to one request.
struct CannedAnswer {
  bool fails = false;  // a transport failure instead of an answer
  long status = 200;
  std::string content_type{};
  std::string body{};
};

// The answers to the next requests, in the order the requests are made, for
// every client; a request made when none is left fails.
void set_canned_answers(std::deque<CannedAnswer> answers);

}  // namespace fuzz
