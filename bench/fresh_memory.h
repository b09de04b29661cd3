#pragma once

namespace bench {

// Has every large allocation from now on take fresh pages from the system,
// as the one answer of a command does. glibc otherwise raises its mmap
// threshold once a large block is freed, so that a benchmark's later runs of
// a few megabytes reuse warm heap memory while those over 32 MB still fault
// in fresh pages each time: sizes compared with each other would not be
// treated alike.
void take_fresh_memory();

}  // namespace bench
