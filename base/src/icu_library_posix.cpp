#include <dlfcn.h>

#include <optional>

#include "icu_library.h"

// A function's name as the library exports it: the argument is expanded
// first, and ICU's headers turn each name into its versioned one.
#define BASE_ICU_NAME_TEXT(name) #name
#define BASE_ICU_NAME(name) BASE_ICU_NAME_TEXT(name)

namespace base {
namespace {

template <class Function>
bool find(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

std::optional<IcuLibrary> open_icu() {
  // The version the headers belong to, whose names are looked up below.
  void* library = dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  IcuLibrary icu;
  const bool complete =
      find(library, BASE_ICU_NAME(ucnv_open), icu.ucnv_open) &&
      find(library, BASE_ICU_NAME(ucnv_close), icu.ucnv_close) &&
      find(library, BASE_ICU_NAME(ucnv_reset), icu.ucnv_reset) &&
      find(library, BASE_ICU_NAME(ucnv_setToUCallBack), icu.ucnv_setToUCallBack) &&
      find(library, BASE_ICU_NAME(ucnv_toUChars), icu.ucnv_toUChars) &&
      find(library, BASE_ICU_NAME(ucnv_convertEx), icu.ucnv_convertEx) &&
      find(library, BASE_ICU_NAME(ucnv_cbToUWriteUChars), icu.ucnv_cbToUWriteUChars) &&
      find(library, BASE_ICU_NAME(UCNV_TO_U_CALLBACK_STOP), icu.UCNV_TO_U_CALLBACK_STOP) &&
      find(library, BASE_ICU_NAME(u_charType), icu.u_charType) &&
      find(library, BASE_ICU_NAME(u_hasBinaryProperty), icu.u_hasBinaryProperty);
  if (!complete) {
    dlclose(library);
    return std::nullopt;
  }
  // Kept open until the process ends.
  return icu;
}

}  // namespace

const IcuLibrary* icu_library() {
  static const std::optional<IcuLibrary> icu = open_icu();
  return icu ? &*icu : nullptr;
}

}  // namespace base
