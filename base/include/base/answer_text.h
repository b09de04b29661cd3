#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace base {

// Every text from answer_text has at least this many bytes of spare capacity,
// zeroed, past its end, so that a parser that reads ahead of its position (the JSON
// decoder's does, by up to this much) can read the text where it stands.
inline constexpr std::size_t kTextSlack = 64;

// An answer's body as UTF-8 text: the charset parameter of `content_type`
// taken as a WHATWG encoding label (UTF-8 when missing or unknown), a leading
// byte-order mark winning over it and dropped, malformed sequences as U+FFFD.
// Never fails.
std::string answer_text(std::string_view body, std::string_view content_type);

// The same, taking the body over: a valid UTF-8 body without a byte-order
// mark, the usual answer, becomes the text without being copied (unless it
// lacks the spare capacity above).
std::string answer_text(std::string&& body, std::string_view content_type);

// The same rule for a body that arrives in pieces, so that neither the body
// nor its text need be held whole: the text is the same however the body is
// cut. The text comes without the spare capacity above.
class AnswerTextDecoder {
 public:
  explicit AnswerTextDecoder(std::string_view content_type);
  ~AnswerTextDecoder();
  AnswerTextDecoder(AnswerTextDecoder&&) noexcept;
  AnswerTextDecoder& operator=(AnswerTextDecoder&&) noexcept;

  // Appends the text of the body's next piece to `out`; `last` marks the
  // end of the body (a sequence left unfinished then becomes U+FFFD).
  void decode(std::string_view piece, bool last, std::string& out);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace base
