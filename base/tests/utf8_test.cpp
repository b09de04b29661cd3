#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace base {
namespace {

// Each sequence alone, and again after 70 bytes of ASCII and before 70 more,
// so that it lands inside a vector block and across the boundary of one.
TEST(IsValidUtf8, AcceptsWellFormedAndRejectsEveryMalformedKind) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Nørre Torv", true},
      {"\xE2\x82\xAC", true},       // U+20AC, three bytes
      {"\xF0\x9D\x84\x9E", true},   // U+1D11E, four bytes
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xC3", false},              // truncated
      {"\xE2\x82", false},          // truncated
      {"\xF0\x9D\x84", false},      // truncated
      {"\x80", false},              // lone continuation byte
      {"\xC0\xAF", false},          // overlong '/'
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
      {"\xED\xA0\x80", false},      // U+D800, a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},  // lead byte never used
      {"\xFF", false},
      {"\xC3\xB8\xB8", false},  // one continuation too many
  };
  const std::string ascii(70, 'a');
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << "alone: " << c.bytes;
    EXPECT_EQ(is_valid_utf8(ascii + c.bytes + ascii), c.valid) << "inside: " << c.bytes;
    EXPECT_EQ(is_valid_utf8(std::string(63, 'a') + c.bytes), c.valid)
        << "at a block end: " << c.bytes;
  }
}

// Fed a byte at a time, as a terminal's keys come: the text each byte gives
// and, last, what the end of the bytes gives, joined by "|". A character
// comes out with the byte that ends it, and a malformed byte never holds
// back the bytes after it.
TEST(Utf8StreamDecoder, GivesEachCharacterWithTheByteThatEndsIt) {
  struct Case {
    std::string_view what;
    std::string bytes;
    std::string pieces;
  };
  const Case cases[] = {
      {"ASCII", "ab", "a|b|"},
      {"two bytes", "\xC3\xB8", "|ø|"},
      {"four bytes", "\xF0\x9F\x98\x80", "|||\U0001F600|"},
      {"a four-byte lead before Enter", "\xF0\r", "|\uFFFD\r|"},
      {"Latin-1 ö before Enter", "\xF6\r", "\uFFFD|\r|"},
      {"a lone continuation byte before Enter", "\x80\r", "\uFFFD|\r|"},
      {"three of four bytes before a key",
       "\xF0\x9F\x98"
       "a",
       "|||\uFFFDa|"},
      {"a lead cut short by another", "\xE2\xC3\xB8", "|\uFFFD|ø|"},
      {"a surrogate's lead, then a byte it cannot take", "\xED\xA0", "|\uFFFD\uFFFD|"},
      {"unfinished at the end", "\xE2\x82", "||\uFFFD"},
  };
  for (const Case& c : cases) {
    Utf8StreamDecoder decoder;
    std::string pieces;
    for (const char byte : c.bytes) {
      std::string text;
      decoder.decode(std::string_view(&byte, 1), false, text);
      pieces += text + "|";
    }
    decoder.decode({}, true, pieces);
    EXPECT_EQ(pieces, c.pieces) << c.what;
    std::string again;
    decoder.decode("\xC3\xB8", false, again);
    EXPECT_EQ(again, "ø") << c.what << ", then new bytes";
  }
}

}  // namespace
}  // namespace base
