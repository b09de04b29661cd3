#pragma once

#include "base/cancel_scope.h"

namespace vendra_shell {

// Where a Ctrl-C at a console goes, from what the shell is doing when it
// comes. A command's scope opens before its prompt is shown, so "the scope
// open now" is the next command's between the two; the command whose line
// was taken is therefore kept as a target of its own. Not safe by itself:
// a console calls it under a lock of its own.
class InterruptRouter {
 public:
  enum class Route {
    kStartUp,  // the shell's start-up check runs
    kLine,     // a prompt waits: the line being typed is dropped
    kSearch,   // a Tab's place search runs
    kCommand,  // otherwise: the command whose line was taken last, if it runs
  };

  // The shell hands over its completer once its start-up check is over.
  void start_up_over() { started_ = true; }
  // The scope open now is the one of the command this prompt's line starts.
  void prompt_shown();
  void line_taken() { at_prompt_ = false; }
  void search_begins() { searching_ = true; }
  void search_ends() { searching_ = false; }

  Route route() const;
  // Cancels what the route names; a line is dropped by the console itself.
  void cancel() const;

 private:
  bool started_ = false;
  bool at_prompt_ = false;
  bool searching_ = false;
  base::CancelTarget command_;
};

}  // namespace vendra_shell
