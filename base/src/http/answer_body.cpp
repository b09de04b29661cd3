#include "answer_body.h"

#include <algorithm>
#include <utility>

#include "base/answer_text.h"

namespace base {
namespace {

// The largest announced length reserved before its bytes arrive.
constexpr std::size_t kLargestReservedBody = std::size_t{64} << 20;

}  // namespace

void AnswerBody::expect(std::optional<std::uint64_t> announced) {
  if (!body_.empty()) return;
  announced_ = announced;
  if (!announced || *announced == 0) return;
  body_.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(*announced, kLargestReservedBody)) +
      kTextSlack);
}

void AnswerBody::append(std::string_view bytes) {
  const std::size_t needed = body_.size() + bytes.size() + kTextSlack;
  if (needed > body_.capacity()) {
    const std::size_t capacity = body_.capacity();
    std::size_t room = std::max(needed, 2 * capacity);
    if (capacity >= kLargestReservedBody) {
      room = std::max(needed, 4 * capacity);
      // The peer has sent as much as the limit reserves: its word is taken
      // as far as four times that.
      if (announced_ && *announced_ + kTextSlack >= needed) {
        room = std::min<std::uint64_t>(room, *announced_ + kTextSlack);
      }
    }
    body_.reserve(room);
  }
  body_.append(bytes);
}

void AnswerBody::clear() {
  body_.clear();
  announced_.reset();
}

std::string AnswerBody::take() {
  announced_.reset();
  return std::exchange(body_, {});
}

}  // namespace base
