#pragma once

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

namespace base {

// The ICU functions used here. ICU is opened when one of them is first
// needed rather than with the program: a UTF-8 answer needs none, and the
// library with its relocations was a large part of the memory and time
// before the first prompt. (ICU's headers give each name its version.)
struct IcuLibrary {
  decltype(&::ucnv_open) ucnv_open = nullptr;
  decltype(&::ucnv_close) ucnv_close = nullptr;
  decltype(&::ucnv_reset) ucnv_reset = nullptr;
  decltype(&::ucnv_setToUCallBack) ucnv_setToUCallBack = nullptr;
  decltype(&::ucnv_toUChars) ucnv_toUChars = nullptr;
  decltype(&::ucnv_convertEx) ucnv_convertEx = nullptr;
  decltype(&::ucnv_cbToUWriteUChars) ucnv_cbToUWriteUChars = nullptr;
  decltype(&::UCNV_TO_U_CALLBACK_STOP) UCNV_TO_U_CALLBACK_STOP = nullptr;
  decltype(&::u_charType) u_charType = nullptr;
  decltype(&::u_hasBinaryProperty) u_hasBinaryProperty = nullptr;
};

// ICU's functions, or null when ICU cannot be opened. Safe from any thread.
const IcuLibrary* icu_library();

}  // namespace base
