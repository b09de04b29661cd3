#pragma once

#include <string>
#include <string_view>

#include "byte_queue.h"

namespace base {

// The Encoding Standard's decoders that keep state between bytes, each with
// the standard's own state. decode() appends the text of the next piece of
// the bytes; `last` marks the end of them, where an unfinished sequence is an
// error. step() and finish() are the standard's handler, for run_decoder.

class Utf8Decoder {
 public:
  static constexpr bool kAsciiWhenIdle = true;
  void decode(std::string_view piece, bool last, std::string& out);
  bool idle() const { return needed_ == 0; }
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

 private:
  char32_t code_point_ = 0;
  unsigned char needed_ = 0;
  unsigned char seen_ = 0;
  unsigned char lower_ = 0x80;
  unsigned char upper_ = 0xBF;
};

class Utf16Decoder {
 public:
  static constexpr bool kAsciiWhenIdle = false;
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  void decode(std::string_view piece, bool last, std::string& out);
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

 private:
  bool big_endian_;
  bool has_leading_byte_ = false;
  unsigned char leading_byte_ = 0;
  char16_t leading_surrogate_ = 0;  // 0: none
};

// gb18030, and GBK, whose decoder it is.
class Gb18030Decoder {
 public:
  static constexpr bool kAsciiWhenIdle = true;
  // The character of a leading and a trailing byte; 0 when they are not one.
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing);
  void decode(std::string_view piece, bool last, std::string& out);
  bool idle() const { return first_ == 0; }
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

 private:
  unsigned char first_ = 0;
  unsigned char second_ = 0;
  unsigned char third_ = 0;
};

// A decoder whose only state is a leading byte: Big5, Shift_JIS and EUC-KR,
// which differ in their Rules alone.
template <class Rules>
class LeadingByteDecoder {
 public:
  static constexpr bool kAsciiWhenIdle = true;
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing) {
    return Rules::pair_code_point(leading, trailing);
  }
  void decode(std::string_view piece, bool last, std::string& out);
  bool idle() const { return leading_ == 0; }
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

 private:
  unsigned char leading_ = 0;
};

// What sets each leading-byte encoding apart, in its *_decoder.cpp:
// is_leading(byte); single(byte), a byte in the initial state that leads
// nothing (U+FFFD for an error); pair_code_point(leading, trailing), the
// character of two bytes or 0; and, for Big5, put_several, which writes two
// bytes that stand for two code points and says whether they did.
struct Big5Rules {
  static bool is_leading(unsigned char byte);
  static char32_t single(unsigned char byte);
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing);
  static bool put_several(unsigned char leading, unsigned char trailing, Utf8Writer& out);
};
struct ShiftJisRules {
  static bool is_leading(unsigned char byte);
  static char32_t single(unsigned char byte);
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing);
};
struct EucKrRules {
  static bool is_leading(unsigned char byte);
  static char32_t single(unsigned char byte);
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing);
};

extern template class LeadingByteDecoder<Big5Rules>;
extern template class LeadingByteDecoder<ShiftJisRules>;
extern template class LeadingByteDecoder<EucKrRules>;
using Big5Decoder = LeadingByteDecoder<Big5Rules>;
using ShiftJisDecoder = LeadingByteDecoder<ShiftJisRules>;
using EucKrDecoder = LeadingByteDecoder<EucKrRules>;

class EucJpDecoder {
 public:
  static constexpr bool kAsciiWhenIdle = true;
  // The character of a leading and a trailing byte; 0 when they are not one.
  static char32_t pair_code_point(unsigned char leading, unsigned char trailing);
  void decode(std::string_view piece, bool last, std::string& out);
  bool idle() const { return leading_ == 0; }
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

 private:
  unsigned char leading_ = 0;
  bool jis0212_ = false;
};

class Iso2022JpDecoder {
 public:
  static constexpr bool kAsciiWhenIdle = false;
  void decode(std::string_view piece, bool last, std::string& out);
  void step(unsigned char byte, ByteQueue& queue, Utf8Writer& out);
  bool finish(ByteQueue& queue, Utf8Writer& out);

  enum class State : unsigned char {
    kAscii,
    kRoman,
    kKatakana,
    kLeadingByte,
    kTrailingByte,
    kEscapeStart,
    kEscape,
  };

 private:
  State state_ = State::kAscii;
  State output_state_ = State::kAscii;
  unsigned char leading_ = 0;
  // Set by an escape sequence and cleared by any character: an escape right
  // after another is an error, as it can only serve to hide text.
  bool output_ = false;
};

}  // namespace base
