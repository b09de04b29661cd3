#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vendra_shell_test {

// A local file that would make a request succeed if it were read, watched
// for any opening or reading.
class WatchedFile {
 public:
  // Whether this platform lets a test see a file being opened or read.
  static bool supported();

  explicit WatchedFile(std::string_view content);
  ~WatchedFile();
  WatchedFile(const WatchedFile&) = delete;
  WatchedFile& operator=(const WatchedFile&) = delete;

  bool watching() const;
  std::string url() const;
  // Whether anything opened or read the file since the watch began.
  bool touched() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The most memory the process has held so far, in KiB.
long peak_memory_kib();

}  // namespace vendra_shell_test
