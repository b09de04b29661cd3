#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// An answer's body as its bytes arrive, handed over whole at the end with
// the spare room past its end that answer texts need (kTextSlack).
//
// A length the peer announces is reserved at once, up to a limit: a peer
// must not have us reserve gigabytes by saying so. Such a body is never
// copied. Past that room a body grows fourfold at a time rather than twofold
// (a third of the copies), and never past a length announced: once a peer has
// sent what the limit reserves, its word is taken for up to four times what
// it has sent.
class AnswerBody {
 public:
  // The length announced before the first byte, if any.
  void expect(std::optional<std::uint64_t> announced);
  void append(std::string_view bytes);
  // Drops what arrived so far (a new answer after a redirect).
  void clear();
  bool empty() const { return body_.empty(); }
  // The whole body; the object is empty afterwards.
  std::string take();

 private:
  std::string body_;
  std::optional<std::uint64_t> announced_;
};

}  // namespace base
