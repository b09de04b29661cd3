#include "answer_body.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/answer_text.h"

namespace base {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Bytes that differ from place to place, so that a part out of order or
// lost shows.
std::string varied_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4093);
  return bytes;
}

TEST(AnswerBodyTest, TheWholeBodyComesOutWithRoomPastItsEnd) {
  struct Case {
    std::string what;
    std::optional<std::uint64_t> announced;
    std::size_t size;
  };
  const std::vector<Case> cases = {
      {"small, no length", std::nullopt, std::size_t{100} * 1024},
      {"small, its length", std::size_t{100} * 1024, std::size_t{100} * 1024},
      {"no length, beyond the largest reservation", std::nullopt, 90 * kMiB + 17},
      {"its length, within what is reserved", 60 * kMiB, 60 * kMiB},
      {"its length, beyond what is reserved", 90 * kMiB + 17, 90 * kMiB + 17},
      {"a length far beyond the body", std::uint64_t{1} << 40, 40 * kMiB},
  };
  const std::string bytes = varied_bytes(90 * kMiB + 17);
  for (const Case& c : cases) {
    AnswerBody body;
    body.expect(c.announced);
    // In the pieces libcurl hands over, of a size that never divides the
    // reserved room evenly.
    constexpr std::size_t kPiece = 16 * 1024 + 3;
    for (std::size_t at = 0; at < c.size; at += kPiece) {
      body.append(std::string_view(bytes).substr(at, std::min(kPiece, c.size - at)));
    }
    const std::string whole = body.take();
    EXPECT_TRUE(whole == std::string_view(bytes).substr(0, c.size)) << c.what;
    EXPECT_GE(whole.capacity() - whole.size(), kTextSlack) << c.what;
    EXPECT_TRUE(body.empty()) << c.what;
  }
}

TEST(AnswerBodyTest, ClearedBodyStartsAgain) {
  // A redirect's body is dropped; the next answer's is all that stays.
  AnswerBody body;
  body.expect(kMiB);
  body.append(varied_bytes(kMiB));
  body.clear();
  body.append("moved on");
  EXPECT_EQ(body.take(), "moved on");
}

}  // namespace
}  // namespace base
