#include "text_decoding.h"

#include "base/utf8.h"

namespace base {

std::string decode_text(const Encoding& encoding, std::string_view bytes) {
  switch (encoding.kind) {
    case DecoderKind::kUtf8:
      return decode_utf8(bytes);
    case DecoderKind::kSingleByte:
    case DecoderKind::kUserDefined:
      return decode_single_byte(encoding, bytes);
    case DecoderKind::kUtf16Le:
    case DecoderKind::kUtf16Be:
    case DecoderKind::kMultiByte:
      return decode_with_icu(encoding, bytes);
    case DecoderKind::kReplacement:
      // The encodings behind these labels can smuggle markup past filters;
      // the standard refuses them, reporting a single error for any input.
      if (bytes.empty()) return {};
      return "\xEF\xBF\xBD";
  }
  return decode_utf8(bytes);
}

}  // namespace base
