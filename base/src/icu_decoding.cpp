#include <unicode/utf16.h>

#include <array>
#include <memory>

#include "base/utf8.h"
#include "icu_library.h"
#include "text_decoding.h"

namespace base {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { icu_library()->ucnv_close(converter); }
};

using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Every malformed or unmapped sequence becomes U+FFFD: ICU's own substitute
// is U+001A in some converters. A lone byte that the standard reads as a
// character gets that character instead.
void replace_malformed(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                       int32_t length, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  const auto& encoding = *static_cast<const Encoding*>(context);
  char32_t replacement = kReplacementCharacter;
  if (length == 1) {
    for (const ByteOverride& entry : encoding.overrides) {
      if (entry.byte == static_cast<unsigned char>(code_units[0])) replacement = entry.code_point;
    }
  }
  *status = U_ZERO_ERROR;
  std::array<UChar, U16_MAX_LENGTH> units;
  int32_t count = 0;
  U16_APPEND_UNSAFE(units.data(), count, replacement);
  icu_library()->ucnv_cbToUWriteUChars(args, units.data(), count, 0, status);
}

}  // namespace

std::string decode_with_icu(const Encoding& encoding, std::string_view bytes) {
  // Only without ICU or with a broken ICU data set; the text stays readable
  // as far as it is ASCII.
  const IcuLibrary* icu = icu_library();
  if (icu == nullptr) return decode_utf8(bytes);
  UErrorCode status = U_ZERO_ERROR;
  Converter source(icu->ucnv_open(encoding.icu_converter, &status));
  Converter target(icu->ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) return decode_utf8(bytes);
  icu->ucnv_setToUCallBack(source.get(), replace_malformed, &encoding, nullptr, nullptr, &status);

  std::string out(bytes.size() + bytes.size() / 2 + 16, '\0');
  std::size_t written = 0;
  const char* next_source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  std::array<UChar, 1024> pivot;
  UChar* pivot_source = pivot.data();
  UChar* pivot_target = pivot.data();
  bool reset = true;
  while (true) {
    char* next_target = out.data() + written;
    status = U_ZERO_ERROR;
    icu->ucnv_convertEx(target.get(), source.get(), &next_target, out.data() + out.size(),
                        &next_source, source_end, pivot.data(), &pivot_source, &pivot_target,
                        pivot.data() + pivot.size(), reset, true, &status);
    written = static_cast<std::size_t>(next_target - out.data());
    reset = false;
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

}  // namespace base
