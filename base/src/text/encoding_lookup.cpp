/*
 * Maps the labels found in headers and markup to entries of one constant table, which also gives
 * each encoding its name and its kind of decoder. find_encoding trims and lower-cases the label,
 * then searches the label lists row by row. The UTF-8 and UTF-16 accessors return entries of the
 * same table, so an encoding can be told by its address. Nothing here allocates, and the
 * references and pointers returned stay valid for the whole run.
 */
#include "encoding_lookup.h"

#include <array>
#include <cstddef>

namespace base {
namespace {

using enum DecoderKind;

// The encodings and labels of the WHATWG Encoding Standard.
// clang-format off
constexpr Encoding kEncodings[] = {
    {"UTF-8", kUtf8,
     "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", kSingleByte, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", kSingleByte,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 "
     "latin2"},
    {"ISO-8859-3", kSingleByte,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 "
     "latin3"},
    {"ISO-8859-4", kSingleByte,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 "
     "latin4"},
    {"ISO-8859-5", kSingleByte,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {"ISO-8859-6", kSingleByte,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 "
     "iso-8859-6-e iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    // The 2003 edition, with the euro and drachma signs.
    {"ISO-8859-7", kSingleByte,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 "
     "iso88597 iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", kSingleByte,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 "
     "iso88598 iso_8859-8 iso_8859-8:1988 visual"},
    // Logical order changes nothing when decoding.
    {"ISO-8859-8-I", kSingleByte, "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", kSingleByte,
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", kSingleByte, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", kSingleByte, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", kSingleByte,
     "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", kSingleByte, "iso-8859-16"},
    {"KOI8-R", kSingleByte, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", kSingleByte, "koi8-ru koi8-u"},
    {"macintosh", kSingleByte, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", kSingleByte,
     "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", kSingleByte, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", kSingleByte, "cp1251 windows-1251 x-cp1251"},
    // The standard reads every Latin-1 and ASCII label as windows-1252.
    {"windows-1252", kSingleByte,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", kSingleByte,
     "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", kSingleByte,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 "
     "l5 latin5 windows-1254 x-cp1254"},
    {"windows-1255", kSingleByte,
     "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", kSingleByte, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", kSingleByte, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", kSingleByte, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", kSingleByte, "x-mac-cyrillic x-mac-ukrainian"},
    // The standard decodes GBK with its gb18030 decoder.
    {"GBK", kGb18030,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", kGb18030, "gb18030"},
    // Big5 with the Hong Kong supplement.
    {"Big5", kBig5, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", kEucJp, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", kIso2022Jp, "csiso2022jp iso-2022-jp"},
    // Windows-31J: Shift_JIS with the vendor extensions.
    {"Shift_JIS", kShiftJis,
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    // Unified Hangul Code, a superset of EUC-KR.
    {"EUC-KR", kEucKr,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    {"replacement", kReplacement,
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", kUtf16Be, "unicodefffe utf-16be"},
    {"UTF-16LE", kUtf16Le,
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", kUserDefined, "x-user-defined"},
};
// clang-format on

constexpr std::size_t kLongestLabel = [] {
  // Runs at compile time: a space starts the count again, and the maximum is taken at each
  // character, so the last label of a row needs no space after it. The result is 19 for the
  // present table, from cseucpkdfmtjapanese, and follows the table when labels are added.
  std::size_t longest = 0;
  for (const Encoding& encoding : kEncodings) {
    std::size_t length = 0;
    for (const char c : encoding.labels) {
      length = c == ' ' ? 0 : length + 1;
      if (length > longest) longest = length;
    }
  }
  return longest;
}();

// Compares the standard's name exactly, case included, and not the labels. A name that is not in
// the table gives the first entry, UTF-8, instead of failing, so the names passed below must be
// spelled as in the table.
const Encoding& encoding_named(std::string_view name) {
  for (const Encoding& encoding : kEncodings) {
    if (encoding.name == name) return encoding;
  }
  return kEncodings[0];
}

// Unlike std::isspace, this leaves out the vertical tab and does not depend on the locale.
bool is_ascii_white_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

// The order matters outside this file: byte_table builds one table per entry and finds it by the
// distance of an Encoding from the start of this span. Callers must therefore pass on references
// to these entries, not copies of them.
std::span<const Encoding> all_encodings() { return kEncodings; }

// For example " Latin1\n" is trimmed to "Latin1", folded to "latin1" and found in the row of
// windows-1252.
const Encoding* find_encoding(std::string_view label) {
  while (!label.empty() && is_ascii_white_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_ascii_white_space(label.back())) label.remove_suffix(1);
  // The length check must come before the copy, as the buffer holds just kLongestLabel characters.
  // A longer label could not match anyway.
  if (label.empty() || label.size() > kLongestLabel) return nullptr;
  std::array<char, kLongestLabel> buffer{};
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    // Only A to Z are folded; bytes from 0x80 up stay as they are and so match no label.
    buffer[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Covers the label's own length, without the zeros that fill the rest of the buffer.
  const std::string_view wanted(buffer.data(), label.size());
  for (const Encoding& encoding : kEncodings) {
    std::string_view labels = encoding.labels;
    while (!labels.empty()) {
      const std::size_t end = labels.find(' ');
      // Whole labels are compared, so "utf" does not find "utf-8". For the last label of a row,
      // end is npos and substr takes all that remains.
      if (labels.substr(0, end) == wanted) return &encoding;
      // Must come before the removal below: npos + 1 wraps around to 0, which would remove nothing
      // and repeat the last label for ever.
      if (end == std::string_view::npos) break;
      labels.remove_prefix(end + 1);
    }
  }
  return nullptr;
}

// Relies on UTF-8 staying the first row of the table.
const Encoding& utf8_encoding() { return kEncodings[0]; }

// The table is searched on the first call only; the static reference keeps the entry found.
const Encoding& utf16le_encoding() {
  static const Encoding& encoding = encoding_named("UTF-16LE");
  return encoding;
}

const Encoding& utf16be_encoding() {
  static const Encoding& encoding = encoding_named("UTF-16BE");
  return encoding;
}

}  // namespace base
