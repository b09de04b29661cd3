#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "base/answer_text.h"
#include "base/http_client.h"
#include "base/result.h"

namespace base {

// What every client does with an answer whose body went to a sink as it
// arrived: a failed request is the error's Http variant, whatever the sink
// made of the body before the failure; otherwise `finish` is given the
// answer and ends the decoding, and its failure is the error's Decode
// variant. `Error` is a ClientError.
template <class Error, class Finish>
[[nodiscard]] auto decode_streamed_answer(HttpResult answer, Finish&& finish)
    -> Result<typename std::invoke_result_t<Finish, HttpResponse&>::value_type, Error> {
  Error error;
  if (!answer) {
    error.variant = typename Error::Http{std::move(answer).error()};
    return fail(std::move(error));
  }
  auto decoded = finish(*answer);
  if (!decoded) {
    error.variant = typename Error::Decode{std::move(decoded).error()};
    return fail(std::move(error));
  }
  return std::move(decoded).value();
}

// The same for an answer held whole: the body, whatever the status, is
// turned into text (answer_text, which takes the body over) and decoded. The
// decoder is given the text's string, whose spare capacity past its end
// (kTextSlack) a parser may read ahead into.
template <class Error, class Decoder>
[[nodiscard]] auto decode_answer(HttpResult answer, Decoder&& decode)
    -> Result<typename std::invoke_result_t<Decoder, const std::string&>::value_type, Error> {
  return decode_streamed_answer<Error>(std::move(answer), [&decode](HttpResponse& response) {
    const std::string text = answer_text(std::move(response.body), response.content_type);
    return decode(text);
  });
}

}  // namespace base
