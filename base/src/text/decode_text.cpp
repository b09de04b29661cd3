#include "decode_text.h"

#include "base/utf8.h"
#include "text_decoder.h"

namespace base {

std::string decode_text(const Encoding& encoding, std::string_view bytes) {
  // Whole UTF-8 texts have a faster way than byte by byte.
  if (encoding.kind == DecoderKind::kUtf8) return decode_utf8(bytes);
  std::string text;
  TextDecoder(encoding).decode(bytes, true, text);
  return text;
}

}  // namespace base
