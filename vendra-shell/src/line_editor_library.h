#pragma once

#include <histedit.h>

namespace vendra_shell {

// The line editor's functions. The library, and the terminal database it
// brings, is opened only when a terminal is there to edit lines on: a piped
// run never maps them.
struct LineEditorLibrary {
  decltype(&::el_init) el_init = nullptr;
  decltype(&::el_end) el_end = nullptr;
  decltype(&::el_set) el_set = nullptr;
  decltype(&::el_wset) el_wset = nullptr;
  decltype(&::el_get) el_get = nullptr;
  decltype(&::el_gets) el_gets = nullptr;
  decltype(&::el_cursor) el_cursor = nullptr;
  decltype(&::el_wline) el_wline = nullptr;
  decltype(&::el_wdeletestr) el_wdeletestr = nullptr;
  decltype(&::el_winsertstr) el_winsertstr = nullptr;
  decltype(&::el_resize) el_resize = nullptr;
  decltype(&::history_init) history_init = nullptr;
  decltype(&::history_end) history_end = nullptr;
  decltype(&::history) history = nullptr;
};

// The functions, or null when the library cannot be opened. Safe from any
// thread.
const LineEditorLibrary* line_editor_library();

// The functions, once line_editor_library() has found them.
inline const LineEditorLibrary& editing() { return *line_editor_library(); }

}  // namespace vendra_shell
