#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The path of a program built next to this one.
std::string sibling_path(std::string_view name);

// Runs `argv` (a path, or a name looked up in PATH) with no input, and
// returns what it wrote to `read_fd` (1 or 2; the other goes to /dev/null),
// or nothing when it could not start or did not exit with status 0.
std::optional<std::string> run_child(const std::vector<std::string>& argv, int read_fd);

}  // namespace bench
