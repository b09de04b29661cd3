/*
 * Turns UTF-16 bytes of either byte order into UTF-8, one byte per step. Bytes pair up into units,
 * and a leading surrogate waits in a member for its partner. Both survive between pieces, so a cut
 * may fall anywhere.
 */
#include "stateful_decoders.h"

namespace base {
namespace {

bool is_leading_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trailing_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void Utf16Decoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void Utf16Decoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  if (!has_leading_byte_) {
    has_leading_byte_ = true;
    leading_byte_ = byte;
    return;
  }
  has_leading_byte_ = false;
  const auto unit = static_cast<char16_t>(big_endian_ ? (leading_byte_ << 8) | byte
                                                      : (byte << 8) | leading_byte_);
  if (leading_surrogate_ != 0) {
    const char16_t leading = leading_surrogate_;
    leading_surrogate_ = 0;
    if (is_trailing_surrogate(unit)) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      out.put(0x10000 + ((leading - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    // The unit after a lone surrogate is read again.
    const auto high = static_cast<unsigned char>(unit >> 8);
    const auto low = static_cast<unsigned char>(unit & 0xFF);
    // Restored in arrival order, so that the same unit forms again; it may itself lead a new pair.
    if (big_endian_) {
      queue.restore(high, low);
    } else {
      queue.restore(low, high);
    }
    out.error();
    return;
  }
  if (is_leading_surrogate(unit)) {
    leading_surrogate_ = unit;
  } else if (is_trailing_surrogate(unit)) {
    out.error();
  } else {
    out.put(unit);
  }
}

// A pending surrogate and an odd byte together give one error, not two.
bool Utf16Decoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  if (!has_leading_byte_ && leading_surrogate_ == 0) return true;
  has_leading_byte_ = false;
  leading_surrogate_ = 0;
  out.error();
  return false;
}

}  // namespace base
