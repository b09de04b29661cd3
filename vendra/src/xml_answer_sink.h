#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/answer_text.h"
#include "base/cancel_scope.h"
#include "base/http_client.h"
#include "base/result.h"
#include "element_reader.h"
#include "root_readers.h"
#include "vendra/xml_decode.h"

namespace vendra {

// Decodes an answer's body into a `Root` record as the body arrives: each
// piece turns into text and goes on to the reader, so neither the body nor
// its text is held whole. Once the answer is refused, the rest of the body
// is read and dropped, so that a transfer cut short still tells first. The
// request's cancellation scope is the one open when the sink is made: on
// whichever thread the text is read, its cancellation stops the reading.
template <class Root>
class XmlAnswerSink final : public base::BodySink {
 public:
  template <class... Options>
  explicit XmlAnswerSink(Options... options)
      : document_(read_root(root_, options...), 0, base::open_scope_target()) {}

  void begin(long /*status*/, std::string_view content_type) override {
    try {
      text_decoder_.emplace(content_type);
    } catch (const std::bad_alloc&) {
      document_.out_of_memory();
    }
  }

  void piece(std::string_view bytes) override {
    if (document_.decided()) return;
    try {
      text_decoder_->decode(bytes, false, text_);
    } catch (const std::bad_alloc&) {
      document_.out_of_memory();
      return;
    }
    if (text_.size() < kBatch) return;
    document_.feed(text_);
    text_.clear();
  }

  // Once the body has arrived whole: the record, or why the answer does not
  // fit. `content_type` is the answer's, for a body that never began.
  base::Result<Root, XmlError> finish(std::string_view content_type) {
    try {
      if (!text_decoder_) text_decoder_.emplace(content_type);
      if (!document_.decided()) text_decoder_->decode({}, true, text_);
    } catch (const std::bad_alloc&) {
      document_.out_of_memory();
    }
    if (!document_.decided()) document_.feed(text_);
    text_.clear();
    auto step = document_.finish();
    if (!step) return base::fail(std::move(step.error()));
    return std::move(root_);
  }

  // Whether the reading stopped because the request was cancelled.
  bool cancelled() const { return document_.cancelled(); }

 private:
  Root root_{};
  DocumentReader document_;
  std::optional<base::AnswerTextDecoder> text_decoder_;
  // The reader reads a few large pieces faster than many of the transfer's
  // small ones: text is gathered up to this much before it goes on.
  static constexpr std::size_t kBatch = std::size_t{256} << 10;
  // The text not yet read, its room kept for the next.
  std::string text_;
};

}  // namespace vendra
