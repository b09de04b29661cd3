/*
 * Checks how answer_text turns the bytes of an HTTP body and the value of its Content-Type header
 * into UTF-8 text. Most tests are tables of Case rows handed to expect_texts, which decodes each
 * body and compares the result with the expected text. The tables go from the charset parameter
 * through byte-order marks and malformed UTF-8 to the legacy encodings. Two tests leave that
 * pattern: one moves the body in and then passes a view, to see when its buffer is reused, and one
 * builds single-byte bodies in nested loops. Comparisons are EXPECT_EQ, so a failed row does not
 * stop the rows after it.
 */
#include "base/answer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace base {
namespace {

// A row of a table: raw bytes, the header value that describes them, and the UTF-8 text expected
// back. A body with zero bytes inside needs std::string with an explicit length, as in the UTF-16
// rows, because a plain literal would end at its first \0.
struct Case {
  std::string what;
  std::string body;
  std::string content_type;
  std::string text;
};

// Walks a half-open range, so arrays of different lengths share one loop. The rows are const, so a
// call here cannot take over a body's buffer; that path has its own test further down.
void expect_texts(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(answer_text(c->body, c->content_type), c->text)
        << c->what << " (Content-Type: " << c->content_type << ")";
  }
}

TEST(AnswerText, TakesTheCharsetParameterAsAnEncodingLabel) {
  const Case cases[] = {
      {"UTF-8 named", "Bjørvika", "text/xml; charset=utf-8", "Bjørvika"},
      {"no header", "Bjørvika", "", "Bjørvika"},
      {"no charset parameter", "Bjørvika", "text/xml", "Bjørvika"},
      {"latin1 means windows-1252", "\x80 \xF8", "text/xml; charset=latin1", "€ ø"},
      {"iso-8859-1 means windows-1252", "\x80\x9F", "text/xml; charset=iso-8859-1", "€Ÿ"},
      {"us-ascii means windows-1252", "caf\xE9", "text/plain; charset=us-ascii", "café"},
      {"ISO-8859-15", "\xA4 \xBD", "text/xml; charset=ISO-8859-15", "€ œ"},
      {"unknown label falls back to UTF-8", "Bjørvika", "text/xml; charset=x-klingon", "Bjørvika"},
      {"unknown label, bytes not UTF-8", "\xF8", "text/xml; charset=x-klingon", "\uFFFD"},
      {"empty label", "Bjørvika", "text/xml; charset=", "Bjørvika"},
      {"quoted, upper-case name and label", "\x80", R"(text/xml; CHARSET="Windows-1252")", "€"},
      {"white space around the label", "\x80", R"(text/xml;charset=" latin1 ")", "€"},
      {"white space around the type", "\x80", " text/xml ; charset=latin1 ", "€"},
      {"among other parameters", "\xA4",
       R"(application/xml; format="a;b"; charset=iso-8859-15; q=1)", "€"},
      {"the first charset counts", "\xA4", "text/xml; charset=l9; charset=utf-8", "€"},
      {"quoted value with an escape", "\xA4", R"(text/xml; charset="l\9")", "€"},
      {"no type, no parameters", "\xE9", "charset=latin1", "\uFFFD"},
      {"white space before the equals sign", "\xE9", "text/xml; charset =latin1", "\uFFFD"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(AnswerText, AByteOrderMarkWinsAndIsDropped) {
  const Case cases[] = {
      {"UTF-8 mark over latin1", "\uFEFFBjørvika", "text/xml; charset=latin1", "Bjørvika"},
      {"UTF-16LE mark over UTF-8", std::string("\xFF\xFE\x41\0\xF8\0", 6),
       "text/xml; charset=utf-8", "Aø"},
      {"UTF-16BE mark without header", std::string("\xFE\xFF\0A\0\xF8", 6), "", "Aø"},
      {"mark over the replacement encoding", "\uFEFFabc", "text/plain; charset=iso-2022-kr", "abc"},
      {"only the first mark goes", "\uFEFF\uFEFFa", "", "\uFEFFa"},
      {"only the first UTF-16 mark goes", std::string("\xFF\xFE\xFF\xFE\x61\0", 6), "", "\uFEFFa"},
      {"a mark alone", "\xEF\xBB\xBF", "", ""},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(AnswerText, MalformedUtf8BecomesReplacementCharacters) {
  const Case cases[] = {
      {"invalid byte", "x\xFFz", "", "x\uFFFDz"},
      {"lone continuation", "\x80", "", "\uFFFD"},
      {"truncated at the end", "a\xE2\x82", "", "a\uFFFD"},
      {"truncated before ASCII", "\xF0\x9F\x98z", "", "\uFFFDz"},
      {"overlong", "\xC0\xAF", "", "\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", "", "\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", "", "\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      // One replacement per maximal subpart, as in the Unicode Standard's
      // own example.
      {"maximal subparts", "x\xF1\x80\x80\xE1\x80\xC2y\x80z\x80\xBFw", "",
       "x\uFFFD\uFFFD\uFFFDy\uFFFDz\uFFFD\uFFFDw"},
      {"valid four-byte sequence", "\xF0\x9F\x98\x80", "", "😀"},
      {"a real replacement character stays", "\xEF\xBF\xBD", "", "\uFFFD"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(AnswerText, LegacyEncodingsFollowTheEncodingStandard) {
  const Case cases[] = {
      {"replacement encoding", "abc", "text/plain; charset=iso-2022-kr", "\uFFFD"},
      {"replacement encoding, empty body", "", "text/plain; charset=replacement", ""},
      {"UTF-16LE with a surrogate pair", std::string("a\0\x3D\xD8\x00\xDE", 6),
       "text/plain; charset=utf-16le", "a😀"},
      {"UTF-16LE lone surrogate", std::string("\x00\xD8z\0", 4), "text/plain; charset=utf-16",
       "\uFFFDz"},
      {"UTF-16LE odd trailing byte", std::string("a\0b", 3), "text/plain; charset=utf-16le",
       "a\uFFFD"},
      {"UTF-16BE", std::string("\0a\0\xF8", 4), "text/plain; charset=utf-16be", "aø"},
      {"Shift_JIS", "\x82\xA0", "text/plain; charset=shift_jis", "あ"},
      {"Shift_JIS malformed pair", "\x81\x20", "text/plain; charset=shift_jis", "\uFFFD "},
      {"Shift_JIS lone malformed byte", "x\xA0z", "text/plain; charset=sjis", "x\uFFFDz"},
      {"Shift_JIS 0x80", "\x80", "text/plain; charset=sjis", "\u0080"},
      {"EUC-JP malformed pair", "\xA4\x20", "text/plain; charset=euc-jp", "\uFFFD "},
      {"EUC-KR malformed pair", "\xB0\x20", "text/plain; charset=euc-kr", "\uFFFD "},
      {"gb18030 lone 0x80", "\x80", "text/plain; charset=gbk", "€"},
      {"ISO-2022-JP Roman", "\x1B(J\x5C\x1B(B\x5C", "text/plain; charset=iso-2022-jp", "¥\\"},
      {"x-user-defined", "a\x80\xFF", "text/plain; charset=x-user-defined", "a\uF780\uF7FF"},
      {"KOI8-U short u", "\xAE\xBE", "text/plain; charset=koi8-u", "ўЎ"},
      {"windows-874 unassigned", "\xDB", "text/plain; charset=windows-874", "\uFFFD"},
      {"windows-1253 unassigned", "\xAA", "text/plain; charset=windows-1253", "\uFFFD"},
      {"windows-1255 holam", "\xCA", "text/plain; charset=windows-1255", "\u05BA"},
      {"windows-1252 undefined byte", "\x81", "text/plain; charset=windows-1252", "\u0081"},
      {"ISO-8859-3 unassigned", "\xA5", "text/plain; charset=latin3", "\uFFFD"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// The clients hand the body over. A valid UTF-8 body without a byte-order
// mark is the text itself, not a copy; every other body is decoded as a view
// of it would be. Every text keeps room past its end for a parser that reads
// ahead, whether or not the body had it.
TEST(AnswerText, TakesTheBodyOverWhenNothingHasToChange) {
  struct Row {
    const char* what;
    std::string body;
    const char* content_type;
    std::string text;
    // Whether the result must sit in the very buffer that was moved in. Looked at only when the
    // body had room, since growing a string may move its bytes.
    bool taken_over;
  };
  const Row rows[] = {
      {"valid UTF-8", "Bjørvika", "text/xml; charset=utf-8", "Bjørvika", true},
      {"no header", "Bjørvika", "", "Bjørvika", true},
      {"unknown label", "Bjørvika", "text/xml; charset=x-klingon", "Bjørvika", true},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "Bjørvika",
       "", "Bjørvika", false},
      {"malformed UTF-8", "Bj\xF8rvika", "text/xml", "Bj\uFFFDrvika", false},
      {"windows-1252", "Bj\xF8rvika", "text/xml; charset=latin1", "Bjørvika", false},
      {"UTF-16LE byte-order mark", std::string("\xFF\xFE\xF8\0", 4), "text/xml", "ø", false},
      {"UTF-8 byte-order mark over the header", "\xEF\xBB\xBF\xC3\xB8", "text/xml; charset=latin1",
       "ø", false},
  };
  for (const Row& row : rows) {
    // Runs each row twice, once with kTextSlack spare bytes past the end and once as tight as the
    // string allows. The text and its spare room must come out the same both times.
    for (const bool with_room : {true, false}) {
      std::string body = row.body;
      body.shrink_to_fit();
      if (with_room) body.reserve(body.size() + kTextSlack);
      // Taken before the move, because afterwards body no longer tells where its bytes were. The
      // address is compared and not read through.
      const char* bytes = body.data();
      const std::string text = answer_text(std::move(body), row.content_type);
      EXPECT_EQ(text, row.text) << row.what;
      if (with_room) {
        // Checks both directions: a row with taken_over false fails if the result still uses the
        // old buffer.
        EXPECT_EQ(text.data() == bytes, row.taken_over) << row.what;
      }
      EXPECT_GE(text.capacity() - text.size(), kTextSlack) << row.what;
    }
    // A view cannot give its buffer away, so this call has to build a new string, with the same
    // text and the same spare room.
    const std::string viewed = answer_text(std::string_view(row.body), row.content_type);
    EXPECT_EQ(viewed, row.text) << row.what;
    EXPECT_GE(viewed.capacity() - viewed.size(), kTextSlack) << row.what;
  }
}

// Runs of ASCII are copied in words of eight bytes: a letter from the upper
// half at any place of a text of any length, alone or next to another one,
// lands where it stood.
TEST(AnswerText, SingleByteLettersLandWhereTheyStood) {
  // Lengths 1 to 24 cover texts shorter than a word, one to three full words, and the tails in
  // between.
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string body(length, 'a');
      // \xE9 is one byte here but two in UTF-8, so whatever follows it moves by one in the result.
      // With length 9 and at 8, a full word of letters comes first and the é stands alone in the
      // tail.
      body[at] = '\xE9';
      const std::string text = std::string(at, 'a') + "é" + std::string(length - at - 1, 'a');
      EXPECT_EQ(answer_text(body, "text/plain; charset=latin1"), text)
          << "length " << length << ", at " << at;
      // Keeps at + 1 inside the body. The second letter, \x80, becomes the three bytes of the euro
      // sign: length 3 and at 1 must give "aé€", with nothing after it.
      if (at + 1 < length) {
        body[at + 1] = '\x80';
        EXPECT_EQ(answer_text(body, "text/plain; charset=latin1"),
                  std::string(at, 'a') + "é€" + std::string(length - at - 2, 'a'))
            << "length " << length << ", at " << at << " and after";
      }
    }
  }
}

// One label of each encoding with a character of its own: a converter that
// failed to open would fall back to UTF-8 and show here.
TEST(AnswerText, DecodesEveryEncodingOfTheStandard) {
  struct Row {
    const char* label;
    std::string bytes;
    std::string text;
  };
  const Row rows[] = {
      {"utf8", "\xC3\xB8", "ø"},
      {"cp866", "\x80\xF2", "АЄ"},
      {"latin2", "\xA1", "Ą"},
      {"l3", "\xA1", "Ħ"},
      {"latin4", "\xA2", "ĸ"},
      {"cyrillic", "\xB0", "А"},
      {"arabic", "\xC7", "ا"},
      {"greek", "\xA4\xE1", "€α"},
      {"hebrew", "\xE0\xFD", "א\u200E"},
      {"logical", "\xE0", "א"},
      {"latin6", "\xBD", "―"},
      {"iso885913", "\xA1", "”"},
      {"iso-8859-14", "\xA1", "Ḃ"},
      {"l9", "\xA4", "€"},
      {"iso-8859-16", "\xAA\xDE", "ȘȚ"},
      {"koi8", "\xC1", "а"},
      {"koi8-ru", "\xAD", "ґ"},
      {"mac", "\x80\xDB", "Ä€"},
      {"tis-620", "\xA1", "ก"},
      {"cp1250", "\x8A", "Š"},
      {"cp1251", "\xC0", "А"},
      {"ascii", "\x80", "€"},
      {"cp1253", "\xC1", "Α"},
      {"latin5", "\xD0", "Ğ"},
      {"cp1255", "\xE0", "א"},
      {"cp1256", "\xC7", "ا"},
      {"cp1257", "\xC0", "Ą"},
      {"cp1258", "\xD0", "Đ"},
      {"x-mac-ukrainian", "\x80\xFF", "А€"},
      {"gb2312", "\xC4\xE3", "你"},
      {"gb18030", "\x81\x30\x81\x30", "\u0080"},
      {"big5", "\xA4\x40", "一"},
      {"euc-jp", "\xA4\xA2", "あ"},
      {"iso-2022-jp", "\x1B$B\x30\x21\x1B(B", "亜"},
      {"windows-31j", "\x82\xA0", "あ"},
      {"korean", "\xB0\xA1", "가"},
      {"hz-gb-2312", "a", "\uFFFD"},
      {"unicodefffe", std::string("\0\xF8", 2), "ø"},
      {"ucs-2", std::string("\xF8\0", 2), "ø"},
      {"x-user-defined", "\x80", "\uF780"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(answer_text(row.bytes, std::string("text/plain; charset=") + row.label), row.text)
        << "label " << row.label;
  }
}

}  // namespace
}  // namespace base
