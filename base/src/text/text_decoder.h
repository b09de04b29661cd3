#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "encoding_lookup.h"
#include "stateful_decoders.h"

namespace base {

// Decodes bytes in `encoding` that arrive in pieces, the state of an
// unfinished sequence carried from one piece to the next: the text is the
// same however the bytes are cut. No byte-order mark is looked for here.
class TextDecoder {
 public:
  explicit TextDecoder(const Encoding& encoding);

  // Appends the text of the next piece to `out`. `last` marks the end of the
  // bytes: a sequence left unfinished then becomes U+FFFD.
  void decode(std::string_view piece, bool last, std::string& out);

 private:
  // The replacement encoding's whole state: whether its one error is out.
  struct Replacement {
    bool reported = false;
  };
  // The encodings without state between bytes.
  struct Stateless {};

  const Encoding* encoding_;
  std::variant<Stateless, Replacement, Utf8Decoder, Utf16Decoder, Gb18030Decoder, Big5Decoder,
               EucJpDecoder, Iso2022JpDecoder, ShiftJisDecoder, EucKrDecoder>
      decoder_;
};

}  // namespace base
