#pragma once

namespace bench {

// Has the next large allocations take fresh pages from the system, as the
// one answer of a command does. glibc otherwise raises its mmap threshold
// once a large block is freed and keeps freed heap pages, so that a
// benchmark's runs of a few megabytes reuse warm memory left by the runs
// before them while those over 32 MB fault in fresh pages each time: sizes
// compared with each other would not be treated alike. Called before each
// timed run, outside it.
void take_fresh_memory();

}  // namespace bench
