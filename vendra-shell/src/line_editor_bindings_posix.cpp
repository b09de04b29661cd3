#include <cstdio>
#include <new>
#include <string>

#include "line_editor_library.h"
#include "terminal_line_source_posix.h"
#include "vendra-shell/tab_completer.h"

namespace vendra_shell {
namespace {

TerminalLineSource::Impl& impl_of(EditLine* editor) {
  void* data = nullptr;
  editing().el_get(editor, EL_CLIENTDATA, &data);
  return *static_cast<TerminalLineSource::Impl*>(data);
}

// Reads one character as UTF-8 straight from the terminal, so that an
// interrupt can end the wait for it.
int read_char(EditLine* editor, wchar_t* out) { return impl_of(editor).next_char(out); }

char* prompt_text(EditLine* editor) { return const_cast<char*>(impl_of(editor).prompt().c_str()); }

// The line editor is C: an exception must not unwind through it. A Tab
// whose line cannot be copied for want of memory only rings the bell.
unsigned char complete_at_cursor(EditLine* editor, int /*key*/) {
  try {
    return impl_of(editor).complete(editor);
  } catch (const std::bad_alloc&) {
    return CC_REFRESH_BEEP;
  }
}

unsigned char clear_keeping_search(EditLine* editor, int /*key*/) {
  return impl_of(editor).clear_screen();
}

}  // namespace

void TerminalLineSource::Impl::set_up_editor() {
  history_ = editing().history_init();
  HistEvent event;
  editing().history(history_, &event, H_SETSIZE, 500);
  // No el_source(): the line editor reads no settings file.
  editor_ = editing().el_init("vendra-shell", stdin, stdout, stderr);
  editing().el_set(editor_, EL_CLIENTDATA, this);
  editing().el_set(editor_, EL_EDITOR, "emacs");
  editing().el_set(editor_, EL_PROMPT, prompt_text);
  editing().el_set(editor_, EL_HIST, editing().history, history_);
  editing().el_wset(editor_, EL_GETCFN, read_char);
  // The wide form: the narrow one copies the two names and never frees them.
  editing().el_wset(editor_, EL_ADDFN, L"vendra-complete", L"complete a command word or place name",
                    complete_at_cursor);
  editing().el_set(editor_, EL_BIND, "^I", "vendra-complete", nullptr);
  editing().el_wset(editor_, EL_ADDFN, L"vendra-clear-screen",
                    L"clear the screen, the search line kept above the prompt",
                    clear_keeping_search);
  editing().el_set(editor_, EL_BIND, "^L", "vendra-clear-screen", nullptr);
}

unsigned char TerminalLineSource::Impl::complete(EditLine* editor) {
  if (completer_ == nullptr) return CC_REFRESH_BEEP;
  const LineInfoW* info = editing().el_wline(editor);
  const std::string before = utf8_of(info->buffer, info->cursor);
  const EditedLine line{.text = before + utf8_of(info->cursor, info->lastchar),
                        .cursor = before.size()};
  // What the line editor drew is on screen before a waiting line goes below it.
  std::fflush(stdout);
  bool wait_shown = false;
  const TabResult result = completer_->press_tab(line, [&](bool searching) {
    if (searching) {
      request_waits(Service::kPlanner, true);
    } else {
      wait_shown = request_over();
    }
    std::lock_guard lock(state_mutex_);
    if (searching) {
      router_.search_begins();
    } else {
      router_.search_ends();
    }
    // A Ctrl-C that came with the Tab, before the search began, is for
    // the search: the line is not dropped for it.
    if (searching && wake_pending_) {
      drain_wakeups();
      router_.cancel();
    }
  });
  if (!result.listing.empty()) {
    std::fputs("\n", stdout);
    std::fputs(result.listing.c_str(), stdout);
    return CC_REDISPLAY;
  }
  if (result.line) {
    // The whole line is put back, the cursor where the result has it.
    const auto after_cursor = static_cast<int>(info->lastchar - info->cursor);
    const auto length = static_cast<int>(info->lastchar - info->buffer);
    editing().el_cursor(editor, after_cursor);
    editing().el_wdeletestr(editor, length);
    editing().el_winsertstr(editor, wide_of(result.line->text).c_str());
    const std::wstring tail =
        wide_of(std::string_view(result.line->text).substr(result.line->cursor));
    editing().el_cursor(editor, -static_cast<int>(tail.size()));
  }
  if (wait_shown) {
    // The cursor is back at the start of its row; the line is drawn anew.
    if (result.beep) std::fputs("\a", stdout);
    return CC_REDISPLAY;
  }
  return result.beep ? CC_REFRESH_BEEP : CC_REFRESH;
}

}  // namespace vendra_shell
