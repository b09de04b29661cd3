#include "icu_library.h"

namespace base {

// ICU is linked into the program here: the Windows build makes its own,
// cut down to what is used.
const IcuLibrary* icu_library() {
  static const IcuLibrary icu{
      .ucnv_open = &::ucnv_open,
      .ucnv_close = &::ucnv_close,
      .ucnv_reset = &::ucnv_reset,
      .ucnv_setToUCallBack = &::ucnv_setToUCallBack,
      .ucnv_toUChars = &::ucnv_toUChars,
      .ucnv_convertEx = &::ucnv_convertEx,
      .ucnv_cbToUWriteUChars = &::ucnv_cbToUWriteUChars,
      .UCNV_TO_U_CALLBACK_STOP = &::UCNV_TO_U_CALLBACK_STOP,
      .u_charType = &::u_charType,
      .u_hasBinaryProperty = &::u_hasBinaryProperty,
  };
  return &icu;
}

}  // namespace base
