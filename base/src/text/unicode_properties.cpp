/*
 * Looks up Unicode properties by binary search in sorted tables, stepping back one entry from
 * where std::upper_bound lands.
 */
#include "unicode_properties.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace base {

using namespace unicode_tables;

GeneralCategory general_category(char32_t code_point) {
  if (code_point > 0x10FFFF) return GeneralCategory::kCn;
  // The last run that starts at or before the code point.
  const std::uint32_t key = (static_cast<std::uint32_t>(code_point) << 5) | 0x1F;
  // Runs hold their start above five category bits. Setting those bits in the key keeps a run
  // starting exactly here in reach: U+0041 gives 0x83F.
  const std::uint32_t* run =
      std::upper_bound(std::begin(kGeneralCategoryRuns), std::end(kGeneralCategoryRuns), key);
  return static_cast<GeneralCategory>(run[-1] & 0x1F);
}

bool is_grapheme_extend(char32_t code_point) {
  const CodePointRange* range =
      std::upper_bound(std::begin(kGraphemeExtend), std::end(kGraphemeExtend), code_point,
                       [](char32_t c, const CodePointRange& each) { return c < each.first; });
  return range != std::begin(kGraphemeExtend) && code_point <= range[-1].last;
}

}  // namespace base
