#pragma once

#include <histedit.h>
#include <termios.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "interrupt_router.h"
#include "terminal_signals_posix.h"
#include "terminal_text_posix.h"
#include "terminal_wait_line_posix.h"
#include "vendra-shell/terminal_line_source.h"

namespace vendra_shell {

class TabCompleter;

// A terminal's lines, edited with libedit on the thread that reads them,
// while the signal watcher's thread takes Ctrl-C, Ctrl-Z, the continue and
// a new window size. Each part is in the file of its job: the lines and the
// keys (terminal_line_source_posix.cpp); the line editor's set-up, key
// bindings and Tab completion (line_editor_bindings_posix.cpp); the line
// drawn again after a stop, for a new width and on Ctrl-L
// (terminal_redraw_posix.cpp); the signals and their watcher
// (terminal_signals_posix.h); the waiting line (terminal_wait_line_posix.h);
// wide text, columns and writes to the terminal (terminal_text_posix.h).
class TerminalLineSource::Impl : private SignalListener {
 public:
  Impl();
  ~Impl() override;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Whether the pipes and the thread that take the signals could be made.
  bool ready() const { return signals_.running(); }

  std::optional<std::string> read_line(std::string_view prompt);
  const std::string& prompt() const { return prompt_; }
  void use_completer(TabCompleter* completer);
  void above_prompt(std::string_view text) { above_prompt_.assign(text); }
  void request_waits(Service service, bool below_line = false);
  // Whether the waiting line was on screen.
  bool request_over();

  // The line editor's calls. The next key: 1 for a character, 0 at the end
  // of input, -1 when interrupted.
  int next_char(wchar_t* out);
  // Tab.
  unsigned char complete(EditLine* editor);
  // Ctrl-L.
  unsigned char clear_screen();

 private:
  // What the line being edited needs drawn again, asked for by the watcher.
  enum class Redraw { kNone, kResized, kResumed };

  void set_up_editor();

  // Ends a character begun, its bytes dropped; whether there was one.
  bool drop_character();

  void close_wake_pipe();
  // With state_mutex_ held.
  void drain_wake_pipe();
  void drain_wakeups();
  void wake_editor();
  void cancel_command();

  // On the watcher's thread.
  int before_wait() override;
  void interrupted() override;
  void stop_asked() override;
  void resumed() override;
  void resized() override;

  // The line being edited is drawn again by the editing thread, the one that
  // owns the line editor.
  void ask_redraw(Redraw redraw);
  void resize_editor();
  void draw_again_if_asked();

  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  std::string above_prompt_;
  // The width the line editor lays the line out for.
  int columns_ = terminal_columns();
  int wake_pipe_[2] = {-1, -1};
  // Whether a Ctrl-C drops the line being typed, cancels a Tab's place
  // search or cancels the command; what the watcher asks of the editing
  // thread; the waiting line.
  std::mutex state_mutex_;
  InterruptRouter router_;         // guarded by state_mutex_
  bool wake_pending_ = false;      // guarded by state_mutex_
  bool editing_ = false;           // guarded by state_mutex_
  termios cooked_mode_{};          // guarded by state_mutex_
  Redraw redraw_ = Redraw::kNone;  // guarded by state_mutex_
  TerminalWaitLine wait_line_;     // guarded by state_mutex_
  TabCompleter* completer_ = nullptr;
  bool interrupted_ = false;
  // The terminal's bytes as characters: those decoded and not yet given to
  // the line editor, and whether the bytes read end inside one.
  base::Utf8StreamDecoder key_decoder_;
  std::string keys_;
  bool in_character_ = false;
  // Last, so that it is gone before anything its thread reaches.
  SignalWatcher signals_{*this};
};

}  // namespace vendra_shell
