/*
 * Picks the decoder for an encoding once, then feeds it the text piece by piece, so that sequences
 * split between pieces are joined by the state kept in decoder_. Single-byte encodings go to
 * append_single_byte instead.
 */
#include "text_decoder.h"

#include "decode_text.h"

namespace base {

// Keeps a pointer, not a copy: the Encoding must outlive this object and be an entry of
// all_encodings(), whose address byte_table relies on.
TextDecoder::TextDecoder(const Encoding& encoding) : encoding_(&encoding) {
  switch (encoding.kind) {
    case DecoderKind::kUtf8:
      decoder_ = Utf8Decoder();
      break;
    case DecoderKind::kUtf16Le:
      decoder_ = Utf16Decoder(false);
      break;
    case DecoderKind::kUtf16Be:
      decoder_ = Utf16Decoder(true);
      break;
    case DecoderKind::kGb18030:
      decoder_ = Gb18030Decoder();
      break;
    case DecoderKind::kBig5:
      decoder_ = Big5Decoder();
      break;
    case DecoderKind::kEucJp:
      decoder_ = EucJpDecoder();
      break;
    case DecoderKind::kIso2022Jp:
      decoder_ = Iso2022JpDecoder();
      break;
    case DecoderKind::kShiftJis:
      decoder_ = ShiftJisDecoder();
      break;
    case DecoderKind::kEucKr:
      decoder_ = EucKrDecoder();
      break;
    case DecoderKind::kReplacement:
      decoder_ = Replacement();
      break;
    case DecoderKind::kSingleByte:
    case DecoderKind::kUserDefined:
      // No decoder is set here, as each byte stands alone and leaves no state.
      break;
  }
}

void TextDecoder::decode(std::string_view piece, bool last, std::string& out) {
  if (auto* replacement = std::get_if<Replacement>(&decoder_)) {
    // The encodings behind these labels can smuggle markup past filters;
    // the standard refuses them, reporting a single error for any input.
    if (!piece.empty() && !replacement->reported) {
      // Stays set, so later pieces add nothing more.
      replacement->reported = true;
      append_utf8(out, kReplacementCharacter);
    }
    return;
  }
  if (std::holds_alternative<Stateless>(decoder_)) {
    append_single_byte(*encoding_, piece, out);
    return;
  }
  std::visit(
      [&](auto& decoder) {
        // std::visit compiles this for every alternative, including those without decode(), which
        // have returned above.
        if constexpr (requires { decoder.decode(piece, last, out); }) {
          decoder.decode(piece, last, out);
        }
      },
      decoder_);
}

}  // namespace base
