#pragma once

#include <string>

namespace bench {

// What the benchmarks' child programs read of themselves and of their files,
// through C's stdio: file streams would bring in code of the C++ library that
// the program itself never runs.

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), or -1.
long status_kb(const char* field);

// Sets the peak resident memory (VmHWM) back to what is resident now;
// whether it could.
bool reset_peak_resident();

// The contents of a file; empty when it cannot be read.
std::string read_file(const char* path);

}  // namespace bench
