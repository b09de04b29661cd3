// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

#include "file_watch.h"

namespace vendra_shell_test {

// Windows reports no opening or reading of a single file to a watcher (last
// access times are often not kept), so the tests that need it are skipped.
struct WatchedFile::State {};

bool WatchedFile::supported() { return false; }

WatchedFile::WatchedFile(std::string_view /*content*/) : state_(std::make_unique<State>()) {}
WatchedFile::~WatchedFile() = default;
bool WatchedFile::watching() const { return false; }
std::string WatchedFile::url() const { return {}; }
bool WatchedFile::touched() const { return false; }

long peak_memory_kib() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace vendra_shell_test
