/*
 * Settles on one encoding for the whole body and hands it to decode_text: a byte-order mark
 * decides first, then the header's charset, then UTF-8.
 */
#include "base/answer_text.h"

#include <optional>

#include "content_type_charset.h"
#include "encoding_labels.h"
#include "text_decoding.h"

namespace base {
namespace {

// A byte-order mark names the encoding whatever the header says.
const Encoding* sniff_byte_order_mark(std::string_view& body) {
  if (body.starts_with("\xEF\xBB\xBF")) {
    body.remove_prefix(3);
    return &utf8_encoding();
  }
  if (body.starts_with("\xFE\xFF")) {
    body.remove_prefix(2);
    return &utf16be_encoding();
  }
  if (body.starts_with("\xFF\xFE")) {
    // The caller's view itself moves past the mark, so the mark never reaches the decoder as text:
    // FF FE 41 00 leaves 41 00, which UTF-16LE reads as "A".
    body.remove_prefix(2);
    return &utf16le_encoding();
  }
  return nullptr;
}

const Encoding& declared_encoding(std::string_view content_type) {
  const std::optional<std::string> charset = content_type_charset(content_type);
  if (charset) {
    if (const Encoding* encoding = find_encoding(*charset)) return *encoding;
  }
  return utf8_encoding();
}

}  // namespace

std::string answer_text(std::string_view body, std::string_view content_type) {
  const Encoding* encoding = sniff_byte_order_mark(body);
  if (!encoding) encoding = &declared_encoding(content_type);
  return decode_text(*encoding, body);
}

}  // namespace base
