#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/answer_text.h"
#include "decode_text.h"
#include "encoding_lookup.h"
#include "fuzz_check.h"
#include "text_decoder.h"
#include "utf8_check.h"

namespace fuzz {

// The input's first byte picks one of `labels`, its second where the body is
// cut in two; the rest is the body. The text must be UTF-8, the same whether
// answer_text views the body or takes it over, and the same whole or in
// pieces.
inline int check_decoders(std::span<const char* const> labels, const std::uint8_t* data,
                          std::size_t size) {
  if (size < 2) return 0;
  const char* label = labels[data[0] % labels.size()];
  const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string content_type = std::string("text/plain; charset=") + label;

  const std::string text = base::answer_text(body, content_type);
  FUZZ_CHECK(is_utf8(text));
  FUZZ_CHECK(base::answer_text(std::string(body), content_type) == text);

  const base::Encoding& encoding = *base::find_encoding(label);
  const std::string whole = base::decode_text(encoding, body);
  const std::size_t cut = body.empty() ? 0 : data[1] % (body.size() + 1);
  base::TextDecoder decoder(encoding);
  std::string pieces;
  decoder.decode(body.substr(0, cut), false, pieces);
  decoder.decode(body.substr(cut), true, pieces);
  FUZZ_CHECK(pieces == whole);
  return 0;
}

}  // namespace fuzz
