/*
 * Decodes gb18030 and GBK, whose characters take one, two or four bytes. step keeps up to three
 * bytes until the next one decides: a digit in second place means four bytes, looked up by range,
 * and anything else is tried as a pair in the index. Bytes of a broken four-byte sequence after
 * its first go back to the queue.
 */
#include <algorithm>
#include <iterator>

#include "index_code_point.h"
#include "stateful_decoders.h"

namespace base {

char32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  using namespace encoding_index;
  // Pointers up to 39419 reach U+FFFF, and those from 189000 to 1237575 are U+10000 to U+10FFFF;
  // the gap between has no characters.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  // The last range starting at or before the pointer.
  const Gb18030Range* range = std::upper_bound(
      std::begin(kGb18030Ranges), std::end(kGb18030Ranges), pointer,
      [](std::uint32_t wanted, const Gb18030Range& each) { return wanted < each.pointer; });
  // upper_bound gives the first range beyond the pointer, so the one before it applies. This needs
  // a first range that starts at 0.
  --range;
  return range->code_point + (pointer - range->pointer);
}

namespace {

bool is_digit(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }
bool is_lead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace

char32_t Gb18030Decoder::pair_code_point(unsigned char leading, unsigned char trailing) {
  if (!is_lead(leading)) return 0;
  if ((trailing < 0x40 || trailing > 0x7E) && (trailing < 0x80 || trailing > 0xFE)) return 0;
  // Closes the gap at 0x7F: 0x7E becomes 62 and 0x80 becomes 63.
  const unsigned offset = trailing < 0x7F ? 0x40 : 0x41;
  return gb18030_code_point((leading - 0x81) * 190 + (trailing - offset));
}

void Gb18030Decoder::decode(std::string_view piece, bool last, std::string& out) {
  run_decoder(*this, piece, last, out);
}

void Gb18030Decoder::step(unsigned char byte, ByteQueue& queue, Utf8Writer& out) {
  // The latest byte is tested first, because the earlier ones stay set along with it.
  if (third_ != 0) {
    if (!is_digit(byte)) {
      queue.restore(second_, third_, byte);
      first_ = second_ = third_ = 0;
      out.error();
      return;
    }
    // Digits count ten values and lead bytes 126: 0x90 0x30 0x81 0x30 gives 15 * 12600 = 189000,
    // which is U+10000.
    const std::uint32_t pointer = (first_ - 0x81) * (10 * 126 * 10) +
                                  (second_ - 0x30) * (10 * 126) + (third_ - 0x81) * 10 + byte -
                                  0x30;
    first_ = second_ = third_ = 0;
    const char32_t code_point = gb18030_ranges_code_point(pointer);
    if (code_point == 0) {
      out.error();
    } else {
      out.put(code_point);
    }
    return;
  }
  if (second_ != 0) {
    if (is_lead(byte)) {
      third_ = byte;
      return;
    }
    queue.restore(second_, byte);
    first_ = second_ = 0;
    out.error();
    return;
  }
  if (first_ != 0) {
    if (is_digit(byte)) {
      second_ = byte;
      return;
    }
    const char32_t code_point = pair_code_point(first_, byte);
    first_ = 0;
    put_pair(code_point, byte, queue, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte == 0x80) {
    out.put(0x20AC);
  } else if (is_lead(byte)) {
    first_ = byte;
  } else {
    out.error();
  }
}

bool Gb18030Decoder::finish(ByteQueue& /*queue*/, Utf8Writer& out) {
  if (first_ == 0 && second_ == 0 && third_ == 0) return true;
  // An unfinished sequence is one error, however many bytes it had.
  first_ = second_ = third_ = 0;
  out.error();
  return false;
}

}  // namespace base
