/*
 * Offers lookups from a code point to its Unicode properties.
 */
#pragma once

#include "unicode_property_tables.h"

namespace base {

using unicode_tables::GeneralCategory;

GeneralCategory general_category(char32_t code_point);
bool is_grapheme_extend(char32_t code_point);

}  // namespace base
