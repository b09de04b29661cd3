#pragma once

#include <optional>
#include <string>

namespace base {

// Where the platform's roots are kept on a system that keeps them in files: a
// directory of one certificate per file under a hash of its name, and a
// bundle of them all. Either may be empty.
struct RootFiles {
  std::string directory;
  std::string bundle;
};

// Makes the stores made from now on trust `files` instead of the places
// libcurl was built with (nullopt: those again). For tests; connections
// already open keep what they trusted.
void use_root_files(std::optional<RootFiles> files);

// Whether a chain has had the bundle read since use_root_files was last
// called. For tests: a run that the directory serves leaves it unread.
bool root_bundle_read();

}  // namespace base
