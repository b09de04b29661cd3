/*
 * Gives the shared decoding steps for encodings of one or two bytes: a leading byte is kept until
 * the next byte arrives, and the Rules then say what the two stand for.
 */
#pragma once

#include "stateful_decoders.h"

// The steps of LeadingByteDecoder, for the files of its Rules, each of which
// instantiates it.

namespace base {

template <class Rules>
void LeadingByteDecoder<Rules>::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

template <class Rules>
void LeadingByteDecoder<Rules>::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (leading_ != 0) {
    const unsigned char leading = leading_;
    leading_ = 0;
    // Compiled only for Rules that have put_several, which is asked first because pair_code_point
    // can return just one code point.
    if constexpr (requires { Rules::put_several(leading, byte, out); }) {
      if (Rules::put_several(leading, byte, out)) return;
    }
    const char32_t code_point = Rules::pair_code_point(leading, byte);
    put_pair(code_point, byte, queue, out);
    return;
  }
  if (Rules::is_leading(byte)) {
    leading_ = byte;
  } else {
    out.put(Rules::single(byte));
  }
}

template <class Rules>
bool LeadingByteDecoder<Rules>::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  return finish_after_leading(leading_, out);
}

}  // namespace base
