#include "base/answer_text.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "base/utf8.h"
#include "content_type_charset.h"
#include "decode_text.h"
#include "encoding_lookup.h"
#include "text_decoder.h"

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

// A byte-order mark is at most this long.
constexpr std::size_t kLongestByteOrderMark = 3;

// The decoders leave the room already, mostly; a text without it (malformed
// UTF-8) is copied once more. The room is zeroed, so that what a parser
// reads ahead there is at least defined.
std::string with_slack(std::string text) {
  const std::size_t size = text.size();
  text.append(kTextSlack, '\0');
  text.resize(size);
  return text;
}

std::string copy_with_slack(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + kTextSlack);
  text.assign(bytes);
  return with_slack(std::move(text));
}

}  // namespace

std::string answer_text(std::string_view body, std::string_view content_type) {
  const Encoding* encoding = sniff_byte_order_mark(body);
  if (!encoding) encoding = &declared_encoding(content_type);
  // Valid UTF-8, the usual answer, is copied whole.
  if (encoding->kind == DecoderKind::kUtf8 && is_valid_utf8(body)) return copy_with_slack(body);
  return with_slack(decode_text(*encoding, body));
}

std::string answer_text(std::string&& body, std::string_view content_type) {
  std::string_view bytes = body;
  const Encoding* encoding = sniff_byte_order_mark(bytes);
  if (!encoding) encoding = &declared_encoding(content_type);
  if (encoding->kind == DecoderKind::kUtf8 && is_valid_utf8(bytes)) {
    // Nothing to change: the body becomes the text.
    if (bytes.size() == body.size()) return with_slack(std::move(body));
    return copy_with_slack(bytes);
  }
  return with_slack(decode_text(*encoding, bytes));
}

class AnswerTextDecoder::Impl {
 public:
  explicit Impl(std::string_view content_type) : declared_(&declared_encoding(content_type)) {}

  void decode(std::string_view piece, bool last, std::string& out) {
    if (decoder_) return decoder_->decode(piece, last, out);
    // The first bytes are held until they tell whether a byte-order mark
    // begins the body, which a cut may split.
    std::string_view head = piece;
    if (!head_.empty() || piece.size() < kLongestByteOrderMark) {
      head_ += piece;
      if (head_.size() < kLongestByteOrderMark && !last) return;
      head = head_;
    }
    const Encoding* encoding = sniff_byte_order_mark(head);
    decoder_.emplace(encoding != nullptr ? *encoding : *declared_);
    decoder_->decode(head, last, out);
    head_ = std::string();
  }

 private:
  const Encoding* declared_;
  std::string head_;
  std::optional<TextDecoder> decoder_;
};

AnswerTextDecoder::AnswerTextDecoder(std::string_view content_type)
    : impl_(std::make_unique<Impl>(content_type)) {}
AnswerTextDecoder::~AnswerTextDecoder() = default;
AnswerTextDecoder::AnswerTextDecoder(AnswerTextDecoder&&) noexcept = default;
AnswerTextDecoder& AnswerTextDecoder::operator=(AnswerTextDecoder&&) noexcept = default;

void AnswerTextDecoder::decode(std::string_view piece, bool last, std::string& out) {
  impl_->decode(piece, last, out);
}

}  // namespace base
