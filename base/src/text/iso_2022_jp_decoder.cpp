/*
 * Decodes ISO-2022-JP, where escape sequences choose how the following bytes are read. state_ says
 * what the next byte is expected to be, while output_state_ remembers the character set last
 * chosen, to return to when an escape sequence turns out broken. leading_ serves both for the
 * first byte of a pair and for the byte after an escape.
 */
#include "index_code_point.h"
#include "stateful_decoders.h"

namespace base {

void Iso2022JpDecoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void Iso2022JpDecoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  constexpr unsigned char kEscape = 0x1B;
  switch (state_) {
    case State::kAscii:
    case State::kRoman:
    case State::kKatakana:
    case State::kLeadingByte:
      if (byte == kEscape) {
        state_ = State::kEscapeStart;
        return;
      }
      // An escape byte returns before this, so output_ is still set when one escape sequence
      // directly follows another.
      output_ = false;
      if (state_ == State::kAscii && byte <= 0x7F && byte != 0x0E && byte != 0x0F) {
        out.put_ascii(byte);
      } else if (state_ == State::kRoman && byte <= 0x7F && byte != 0x0E && byte != 0x0F) {
        // JIS X 0201 Roman: yen sign and overline where ASCII has \ and ~.
        out.put(byte == 0x5C ? 0xA5 : byte == 0x7E ? 0x203E : byte);
      } else if (state_ == State::kKatakana && byte >= 0x21 && byte <= 0x5F) {
        out.put(0xFF61 - 0x21 + byte);
      } else if (state_ == State::kLeadingByte && byte >= 0x21 && byte <= 0x7E) {
        leading_ = byte;
        state_ = State::kTrailingByte;
      } else {
        out.error();
      }
      return;
    case State::kTrailingByte:
      if (byte == kEscape) {
        // The pair is lost with an error, but the escape still counts as the start of a sequence.
        state_ = State::kEscapeStart;
        out.error();
        return;
      }
      // Set before the lookup, so that a bad pair also leaves the decoder ready for the next one.
      // 0x24 0x22 gives 3 * 94 + 1 = 283, U+3042.
      state_ = State::kLeadingByte;
      if (byte >= 0x21 && byte <= 0x7E) {
        const char32_t code_point = jis0208_code_point((leading_ - 0x21) * 94 + byte - 0x21);
        if (code_point != 0) {
          out.put(code_point);
          return;
        }
      }
      out.error();
      return;
    case State::kEscapeStart:
      if (byte == 0x24 || byte == 0x28) {
        leading_ = byte;
        state_ = State::kEscape;
        return;
      }
      // Only the escape byte is given up; this byte is read again in the character set in force.
      queue.restore(byte);
      output_ = false;
      state_ = output_state_;
      out.error();
      return;
    case State::kEscape: {
      const unsigned char leading = leading_;
      leading_ = 0;
      bool designated = true;
      State designation = State::kAscii;
      if (leading == 0x28 && byte == 0x42) {
        designation = State::kAscii;
      } else if (leading == 0x28 && byte == 0x4A) {
        designation = State::kRoman;
      } else if (leading == 0x28 && byte == 0x49) {
        designation = State::kKatakana;
      } else if (leading == 0x24 && (byte == 0x40 || byte == 0x42)) {
        designation = State::kLeadingByte;
      } else {
        designated = false;
      }
      if (designated) {
        state_ = output_state_ = designation;
        // The old value must be read before it is set: in ESC ( B ESC $ B the second sequence
        // reports an error, yet its character set is still chosen.
        const bool output = output_;
        output_ = true;
        if (output) out.error();
        return;
      }
      // Both bytes after the escape go back, in their order, to be read as ordinary text.
      queue.restore(leading, byte);
      output_ = false;
      state_ = output_state_;
      out.error();
      return;
    }
  }
}

bool Iso2022JpDecoder::finish(ByteQueue& queue, Utf8Writer& out) {
  switch (state_) {
    case State::kAscii:
    case State::kRoman:
    case State::kKatakana:
    case State::kLeadingByte:
      return true;
    case State::kTrailingByte:
      state_ = State::kLeadingByte;
      break;
    case State::kEscapeStart:
      output_ = false;
      state_ = output_state_;
      break;
    case State::kEscape:
      // The $ or ( after the escape is still text to be decoded, so the end is not reached yet and
      // the result is false.
      queue.restore(leading_);
      leading_ = 0;
      output_ = false;
      state_ = output_state_;
      break;
  }
  out.error();
  return false;
}

}  // namespace base
