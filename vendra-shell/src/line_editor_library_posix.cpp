/*
 * Opens the line editor's shared library at run time and fills a table with its functions, all or
 * nothing: one missing name closes the library and leaves callers with a null pointer. The attempt
 * is made on the first request, and its outcome, success or failure, serves every later one.
 */
#include <dlfcn.h>

#include <optional>

#include "line_editor_library.h"

// A function's name as the library exports it: the argument is expanded
// first, as the header makes some wide names macros for their narrow ones.
#define EDITLINE_NAME_TEXT(name) #name
#define EDITLINE_NAME(name) EDITLINE_NAME_TEXT(name)

namespace vendra_shell {
namespace {

template <class Function>
bool find(void* library, const char* name, Function& out) {
  // dlsym gives an untyped address; the type of the table's field decides what it is cast to.
  out = reinterpret_cast<Function>(dlsym(library, name));
  return out != nullptr;
}

std::optional<LineEditorLibrary> open_line_editor() {
  // RTLD_NOW settles function references here, so a library that cannot be fully linked fails to
  // open instead of failing at a later call.
  void* library = dlopen(VENDRA_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  LineEditorLibrary editor;
  const bool complete = find(library, EDITLINE_NAME(el_init), editor.el_init) &&
                        find(library, EDITLINE_NAME(el_end), editor.el_end) &&
                        find(library, EDITLINE_NAME(el_set), editor.el_set) &&
                        find(library, EDITLINE_NAME(el_wset), editor.el_wset) &&
                        find(library, EDITLINE_NAME(el_get), editor.el_get) &&
                        find(library, EDITLINE_NAME(el_gets), editor.el_gets) &&
                        find(library, EDITLINE_NAME(el_cursor), editor.el_cursor) &&
                        find(library, EDITLINE_NAME(el_wline), editor.el_wline) &&
                        find(library, EDITLINE_NAME(el_wdeletestr), editor.el_wdeletestr) &&
                        find(library, EDITLINE_NAME(el_winsertstr), editor.el_winsertstr) &&
                        find(library, EDITLINE_NAME(el_resize), editor.el_resize) &&
                        find(library, EDITLINE_NAME(history_init), editor.history_init) &&
                        find(library, EDITLINE_NAME(history_end), editor.history_end) &&
                        find(library, EDITLINE_NAME(history), editor.history);
  if (!complete) {
    dlclose(library);
    return std::nullopt;
  }
  // Kept open until the process ends.
  return editor;
}

}  // namespace

const LineEditorLibrary* line_editor_library() {
  // A function-local static is initialised once even when several threads arrive together, so they
  // share one table.
  static const std::optional<LineEditorLibrary> editor = open_line_editor();
  return editor ? &*editor : nullptr;
}

}  // namespace vendra_shell
