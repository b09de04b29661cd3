#pragma once

#include <future>

#include "shell.h"
#include "vendra-shell/line_source.h"

namespace vendra_shell {

// While it lives the console knows that the shell waits for `service`, and
// what the command printed before is on screen.
class RequestWait {
 public:
  RequestWait(Shell& shell, Service service) : lines_(shell.lines) {
    shell.out.flush();
    lines_.request_waits(service);
  }
  ~RequestWait() { lines_.request_over(); }
  RequestWait(const RequestWait&) = delete;
  RequestWait& operator=(const RequestWait&) = delete;

 private:
  LineSource& lines_;
};

// A request's answer, waited for with the console told.
template <class T>
T await_answer(Shell& shell, Service service, std::future<T> answer) {
  const RequestWait wait(shell, service);
  return answer.get();
}

}  // namespace vendra_shell
