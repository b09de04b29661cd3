/*
 * Decodes UTF-8 a byte at a time, keeping the partial code point, the byte counts and the next
 * byte's allowed range in members between pieces. A sequence that breaks off gives one error and
 * resets that state.
 */
#include "stateful_decoders.h"

namespace base {

void Utf8Decoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void Utf8Decoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (needed_ == 0) {
    if (byte < 0x80) {
      out.put_ascii(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
      code_point_ = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      // The second byte's range rules out overlong forms and surrogates.
      if (byte == 0xE0) lower_ = 0xA0;
      if (byte == 0xED) upper_ = 0x9F;
      needed_ = 2;
      code_point_ = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      // ... and overlong forms and values above U+10FFFF.
      if (byte == 0xF0) lower_ = 0x90;
      if (byte == 0xF4) upper_ = 0x8F;
      needed_ = 3;
      code_point_ = byte & 0x07;
    } else {
      out.error();
    }
    return;
  }
  if (byte < lower_ || byte > upper_) {
    code_point_ = 0;
    needed_ = seen_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
    // The byte may start a character of its own, so it is read again with the state already reset:
    // E2 41 gives an error, then "A".
    queue.restore(byte);
    out.error();
    return;
  }
  // Only the second byte can have a narrowed range; later ones take any continuation byte.
  lower_ = 0x80;
  upper_ = 0xBF;
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (++seen_ != needed_) return;
  out.put(code_point_);
  code_point_ = 0;
  needed_ = seen_ = 0;
}

bool Utf8Decoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  if (needed_ == 0) return true;
  code_point_ = 0;
  needed_ = seen_ = 0;
  lower_ = 0x80;
  upper_ = 0xBF;
  out.error();
  return false;
}

// A moved-from object has no decoder left, so decode() must not be called on it until another is
// assigned to it.
Utf8StreamDecoder::Utf8StreamDecoder() : decoder_(std::make_unique<Utf8Decoder>()) {}
Utf8StreamDecoder::~Utf8StreamDecoder() = default;
Utf8StreamDecoder::Utf8StreamDecoder(Utf8StreamDecoder&&) noexcept = default;
Utf8StreamDecoder& Utf8StreamDecoder::operator=(Utf8StreamDecoder&&) noexcept = default;

void Utf8StreamDecoder::decode(std::string_view piece, bool last, std::string& out) {
  decoder_->decode(piece, last, out);
}

}  // namespace base
