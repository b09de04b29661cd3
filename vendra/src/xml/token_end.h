#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vendra::xml {

// Finds where a markup token or a reference ends while its bytes arrive in
// pieces, each byte looked at once: so a token cut by the pieces is read
// whole only when all of it is there. The end found is exact for a
// well-formed token; for one that is not, it lies at or past the byte that
// shows the fault.
class TokenEnd {
 public:
  // For a token starting with '<' or '&'.
  void start() { state_ = State::kFirst; }
  // The size of the part of `bytes`, the token's next ones, that ends it,
  // or npos when it goes on past them.
  std::size_t find(std::string_view bytes);

 private:
  enum class State : std::uint8_t {
    kFirst,
    kReference,
    kLt,
    kTag,
    kTagQuote,
    kEndTag,
    kPi,
    kPiQuestion,
    kBang,
    kBangDash,
    kComment,
    kCdataPrefix,
    kCdata,
    kDoctype,
    kDoctypeQuote,
    kSubset,
    kSubsetLt,
    kSubsetBang,
    kSubsetBangDash,
    kSubsetComment,
    kSubsetPi,
    kSubsetPiQuestion,
    kDeclaration,
    kDeclarationQuote,
    kDoctypeTail,
  };

  // The state after byte `c`; kEnd when `c` ends the token.
  bool step(char c);

  State state_ = State::kFirst;
  char quote_ = 0;
  // Dashes or brackets seen in a row, or the bytes of "CDATA[" matched.
  std::uint8_t count_ = 0;
};

}  // namespace vendra::xml
