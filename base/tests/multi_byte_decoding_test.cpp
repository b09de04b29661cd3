/*
 * Checks decoders for multi-byte encodings against tables of input bytes and expected UTF-8 text.
 * Each test passes its rows and an encoding label to expect_decodes(), which looks the encoding up
 * and decodes every row whole with decode_text() and in pieces with a TextDecoder. A TextDecoder
 * keeps an unfinished sequence between calls and appends to the caller's string; the flag on the
 * last call tells it that nothing follows, so that what is still pending becomes U+FFFD. Many rows
 * fix how many errors a malformed sequence costs and which of its bytes are read again.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "decode_text.h"
#include "encoding_lookup.h"
#include "text_decoder.h"

namespace base {
namespace {

struct Row {
  std::string what;
  // A plain literal is converted only up to its first NUL, so rows that contain a zero byte go
  // through bytes() with an explicit length.
  std::string bytes;
  std::string text;
};

// cut may be anything from 0 to the size; at both ends one piece is empty, which must not change
// the text.
std::string in_pieces(const Encoding& encoding, std::string_view bytes, std::size_t cut) {
  TextDecoder decoder(encoding);
  std::string text;
  decoder.decode(bytes.substr(0, cut), false, text);
  decoder.decode(bytes.substr(cut), true, text);
  return text;
}

std::string byte_by_byte(const Encoding& encoding, std::string_view bytes) {
  TextDecoder decoder(encoding);
  std::string text;
  // The view points at the loop's own copy of the byte and is valid for this call only, so a
  // pending byte has to be kept by the decoder itself.
  for (const char c : bytes) decoder.decode(std::string_view(&c, 1), false, text);
  // No byte was marked as the last, so the end is announced by an empty piece. For "a\x81" this
  // call is what yields the U+FFFD.
  decoder.decode({}, true, text);
  return text;
}

// Each row decoded whole, cut in two at every place, and a byte at a time:
// a state carried between pieces must give the text of the whole.
void expect_decodes(std::string_view label, const Row* begin, const Row* end) {
  const Encoding* encoding = find_encoding(label);
  // Leaves this function before the pointer is used, but not the calling test, which goes on with
  // its next label.
  ASSERT_NE(encoding, nullptr) << label;
  for (const Row* row = begin; row != end; ++row) {
    EXPECT_EQ(decode_text(*encoding, row->bytes), row->text) << label << ": " << row->what;
    // The bound is inclusive: a row of two bytes is cut at 0, 1 and 2.
    for (std::size_t cut = 0; cut <= row->bytes.size(); ++cut) {
      EXPECT_EQ(in_pieces(*encoding, row->bytes, cut), row->text)
          << label << ": " << row->what << ", cut at " << cut;
    }
    EXPECT_EQ(byte_by_byte(*encoding, row->bytes), row->text)
        << label << ": " << row->what << ", byte by byte";
  }
}

// The string constructor that takes a view is explicit, so a Row's braces would not accept the
// view directly.
std::string bytes(std::string_view text) { return std::string(text); }

TEST(MultiByteDecoding, Gb18030) {
  // Four bytes form a pointer: 81 35 F4 37 gives 0 * 12600 + 5 * 1260 + 115 * 10 + 7 = 7457. Past
  // the last BMP pointer, 39419, comes a gap up to 189000, where U+10000 starts. When a four-byte
  // sequence breaks off, only its first byte is lost: 81 30 81 41 gives U+FFFD, then "0", then the
  // pair 81 41.
  const Row rows[] = {
      {"two bytes", "\xC4\xE3", "你"},
      {"ideographic space, not the private-use character", "\xA3\xA0", "\u3000"},
      {"vertical forms", "\xA6\xD9\xA6\xF3", "\uFE10\uFE19"},
      {"radicals, not private use", "\xFE\x59\xFE\x61", "\u9FB4\u9FB5"},
      {"the euro sign alone", "\x80", "€"},
      {"0xFF", "\xFF", "\uFFFD"},
      {"a leading byte at the end", "a\x81", "a\uFFFD"},
      {"leading byte, ASCII: the ASCII byte survives", "\x81\x7F", "\uFFFD\x7F"},
      {"leading byte, space", "\x81 x", "\uFFFD x"},
      {"leading byte, invalid non-ASCII byte: one error", "\x81\xFFz", "\uFFFDz"},
      {"0x80 as a second byte", "\x81\x80", "\u4E90"},
      {"four bytes, the first pointer", "\x81\x30\x81\x30", "\u0080"},
      {"four bytes, the last BMP pointer", "\x84\x31\xA4\x39", "\uFFFF"},
      {"four bytes, pointer 7457", "\x81\x35\xF4\x37", "\uE7C7"},
      {"four bytes, beyond the BMP pointers: one error", "\x84\x31\xA5\x30z", "\uFFFDz"},
      {"four bytes, U+10000", "\x90\x30\x81\x30", "𐀀"},
      {"four bytes, U+10FFFF", "\xE3\x32\x9A\x35", "\U0010FFFF"},
      {"four bytes, beyond U+10FFFF", "\xE3\x32\x9A\x36", "\uFFFD"},
      {"fourth byte not a digit: the second and third are read again", "\x81\x30\x81\x41",
       "\uFFFD0\u4E04"},
      {"third byte not a leading byte: the second is read again", "\x81\x30 ", "\uFFFD0 "},
      {"two bytes of four at the end", "\x81\x30", "\uFFFD"},
      {"three bytes of four at the end", "x\x81\x30\x81", "x\uFFFD"},
  };
  expect_decodes("gb18030", std::begin(rows), std::end(rows));
  // The same rows have to hold under this label too, four-byte sequences included.
  expect_decodes("gbk", std::begin(rows), std::end(rows));
}

TEST(MultiByteDecoding, Big5) {
  // A pair may stand for two code points: 88 62 gives U+00CA U+0304. When a pair fails, an ASCII
  // second byte is kept, as in 85 40, while a non-ASCII one is swallowed with the first, as in 81
  // A1.
  const Row rows[] = {
      {"two bytes", "\xA4\x40", "一"},
      {"beyond the BMP", "\x87\x45", "\U00027267"},
      {"Hong Kong supplement", "\x87\xA4\xA0\xDF", "\u9F97\u7162"},
      {"two code points", "\x88\x62\x88\x64\x88\xA3\x88\xA5",
       "\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C"},
      {"invalid non-ASCII second byte: one error", "\x81\x81", "\uFFFD"},
      {"a pointer the index lacks, ASCII second byte survives", "\x85\x40", "\uFFFD@"},
      {"a pointer the index lacks", "\x81\xA1", "\uFFFD"},
      {"a leading byte at the end", "a\xA4", "a\uFFFD"},
      {"leading byte, space", "\xA4 ", "\uFFFD "},
      {"0x80 and 0xFF", "\x80\xFF", "\uFFFD\uFFFD"},
  };
  expect_decodes("big5", std::begin(rows), std::end(rows));
}

TEST(MultiByteDecoding, EucJp) {
  // 8E starts two bytes and 8F three. In the NUL row the third byte is ASCII and survives the
  // error, so the expected string has the three bytes of U+FFFD and one zero byte, a length of 4.
  const Row rows[] = {
      {"JIS X 0208", "\xA4\xA2", "あ"},
      {"half-width katakana", "\x8E\xA1\x8E\xDF", "\uFF61\uFF9F"},
      {"JIS X 0212", "\x8F\xA2\xAF", "\u02D8"},
      {"0x87", "\x87", "\uFFFD"},
      {"0x8E, invalid second byte: one error", "\x8E\x80", "\uFFFD"},
      {"0x8E, beyond the katakana", "\x8E\xE0", "\uFFFD"},
      {"0x8E, ASCII second byte survives", "\x8E\x41", "\uFFFDA"},
      {"JIS X 0212, NUL third byte survives", bytes(std::string_view("\x8F\xA1\x00", 3)),
       std::string("\uFFFD\0", 4)},
      {"JIS X 0212, a row the index lacks", "\x8F\xF3\xA1", "\uFFFD"},
      {"leading byte, space", "\xA4 ", "\uFFFD "},
      {"a leading byte at the end", "a\xA4", "a\uFFFD"},
      {"0x8F at the end", "\x8F", "\uFFFD"},
      {"0x8F and one byte at the end", "\x8F\xA2", "\uFFFD"},
      {"0xFF", "\xFF", "\uFFFD"},
  };
  expect_decodes("euc-jp", std::begin(rows), std::end(rows));
}

TEST(MultiByteDecoding, ShiftJis) {
  // The user-defined area maps by arithmetic: ten leading bytes, F0 to F9, with 188 second bytes
  // each give 1880 characters, from U+E000 to U+E757.
  const Row rows[] = {
      {"JIS X 0208", "\x82\xA0", "あ"},
      {"control characters stand as they are", "\x1A\x1C\x7F", "\x1A\x1C\x7F"},
      {"0x80", "\x80", "\u0080"},
      {"half-width katakana", "\xA1\xDF", "\uFF61\uFF9F"},
      {"user-defined area", "\xF0\x40\xF9\xFC", "\uE000\uE757"},
      {"a pointer the index lacks, ASCII second byte survives", "\x82\x40", "\uFFFD@"},
      {"invalid non-ASCII second byte: one error", "\x81\xFD", "\uFFFD"},
      {"leading byte, space", "\x81 ", "\uFFFD "},
      {"0xA0 and 0xFD", "\xA0\xFD", "\uFFFD\uFFFD"},
      {"a leading byte at the end", "a\x82", "a\uFFFD"},
  };
  expect_decodes("shift_jis", std::begin(rows), std::end(rows));
}

TEST(MultiByteDecoding, EucKr) {
  // C9 A1 is well formed but has no character and costs one error for both bytes; in 81 40 the
  // second byte is ASCII and stays as "@".
  const Row rows[] = {
      {"KS X 1001", "\xB0\xA1", "가"},
      {"Unified Hangul Code", "\x81\x41", "\uAC02"},
      {"ASCII second byte survives", "\x81\x40", "\uFFFD@"},
      {"a pointer the index lacks", "\xC9\xA1", "\uFFFD"},
      {"0x80 and 0xFF", "\x80\xFF", "\uFFFD\uFFFD"},
      {"invalid non-ASCII second byte: one error", "\x81\xFF", "\uFFFD"},
      {"a leading byte at the end", "a\xB0", "a\uFFFD"},
  };
  expect_decodes("euc-kr", std::begin(rows), std::end(rows));
}

TEST(MultiByteDecoding, Iso2022Jp) {
  // An escape sequence changes the state for the bytes after it. Two in a row with no character
  // between them cost one U+FFFD, as "\x1B(J\x1B(Ba" shows, while "\x1B(Ja\x1B(Bb" decodes cleanly
  // to "ab". The literal for an escape byte before "A" is split in two, since "\x1BA" would be
  // read as a single hex escape.
  const Row rows[] = {
      {"ASCII", "a\nb\rc", "a\nb\rc"},
      {"JIS X 0208", "\x1B$B\x30\x21\x1B(B", "亜"},
      {"JIS X 0208-1978", "\x1B$@\x30\x21\x1B(Ba", "亜a"},
      {"Roman", "\x1B(J\x5C\x7E", "\u00A5\u203E"},
      {"katakana", "\x1B(I\x21\x5F", "\uFF61\uFF9F"},
      {"shift out and shift in", "\x0E\x0F", "\uFFFD\uFFFD"},
      {"a byte above 0x7F", "\x80", "\uFFFD"},
      {"a bad escape: only the escape byte is in error", "\x1B(@AB", "\uFFFD(@AB"},
      {"JIS X 0212 is not designated", "\x1B$(D\x30\x21", "\uFFFD$(D0!"},
      {"an escape byte, then a letter",
       "\x1B"
       "A",
       "\uFFFDA"},
      {"an escape right after an escape", "\x1B(J\x1B(Ba", "\uFFFDa"},
      {"an escape after a two-byte state", "\x1B$B\x1B(B", "\uFFFD"},
      {"an escape, a character, an escape", "\x1B(Ja\x1B(Bb", "ab"},
      {"an escape in place of a second byte", "\x1B$B\x30\x1B(Ba", "\uFFFDa"},
      {"second byte out of range", "\x1B$B\x30\x80\x30\x21", "\uFFFD亜"},
      {"a pointer the index lacks", "\x1B$B\x29\x21", "\uFFFD"},
      {"LF in Roman", "\x1B(J\n", "\n"},
      {"LF and CR in katakana", "\x1B(I\n\r", "\uFFFD\uFFFD"},
      {"LF and CR in place of a first byte", "\x1B$B\n\r", "\uFFFD\uFFFD"},
      {"LF in place of a second byte", "\x1B$B\x30\n\x30\x21", "\uFFFD亜"},
      {"CR in place of a second byte", "\x1B$B\x30\r", "\uFFFD"},
      {"a first byte at the end", "\x1B$B\x30", "\uFFFD"},
      {"an escape byte at the end", "a\x1B", "a\uFFFD"},
      {"half an escape at the end", "\x1B(", "\uFFFD("},
      // The bytes after a bad escape are read in the state before it.
      {"a bad escape in the two-byte state", "\x1B$B\x1B(@\x30\x21", "\uFFFD\u2542亜"},
  };
  expect_decodes("iso-2022-jp", std::begin(rows), std::end(rows));
}

// The UTF decoders in pieces give what they give whole.
TEST(MultiByteDecoding, UtfInPieces) {
  // A truncated sequence costs one error however many bytes it had: F1 80 80, E1 80 and C2 give
  // the three before "y", and the stray 80 gives the one after it.
  const Row utf8[] = {
      {"four bytes", "a\xF0\x9F\x98\x80z", "a😀z"},
      {"maximal subparts", "x\xF1\x80\x80\xE1\x80\xC2y\x80z", "x\uFFFD\uFFFD\uFFFDy\uFFFDz"},
      {"truncated at the end", "a\xE2\x82", "a\uFFFD"},
  };
  expect_decodes("utf-8", std::begin(utf8), std::end(utf8));
  // The pair 3D D8 00 DE holds the units D83D and DE00, which make U+1F600. After a lone leading
  // surrogate the next unit is not consumed, so "z" survives.
  const Row utf16le[] = {
      {"a surrogate pair", bytes(std::string_view("a\0\x3D\xD8\x00\xDE", 6)), "a😀"},
      {"a lone surrogate: the next unit is read again", bytes(std::string_view("\x3D\xD8z\0", 4)),
       "\uFFFDz"},
      {"a lone trailing surrogate", bytes(std::string_view("\x00\xDEz\0", 4)), "\uFFFDz"},
      {"an odd byte at the end", bytes(std::string_view("a\0b", 3)), "a\uFFFD"},
      {"a surrogate at the end", bytes(std::string_view("\x3D\xD8", 2)), "\uFFFD"},
  };
  expect_decodes("utf-16le", std::begin(utf16le), std::end(utf16le));
  // The same input as the little-endian row with the bytes of each unit swapped, which checks that
  // the byte order also holds for the unit read again.
  const Row utf16be[] = {
      {"a lone surrogate: the next unit is read again", bytes(std::string_view("\xD8\x3D\0z", 4)),
       "\uFFFDz"},
  };
  expect_decodes("utf-16be", std::begin(utf16be), std::end(utf16be));
}

}  // namespace
}  // namespace base
