// The program's start-up against a planner named on the command line: the
// shell's main, with the base URL and an extra CA given instead of built in.
// Used only to time start-up; with nothing on its input it ends at the first
// prompt.

#include <cstdio>
#include <iostream>
#include <string>

#include "vendra-shell/run.h"
#include "vendra-shell/terminal_line_source.h"

namespace {

// The CA file through C's stdio, which the program has loaded anyway: file
// streams would bring in code of the C++ library that the program itself
// never runs, and it would count in the start-up measured.
std::string read_file(const char* path) {
  std::string text;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <planner base URL> <CA PEM file>\n";
    return 2;
  }
  const vendra_shell::Settings settings{
      .planner_base_url = argv[1],
      .booking_base_url = "https://booking.invalid/api/netbutik/",
      .extra_ca_pem = read_file(argv[2]),
  };
  const auto lines = vendra_shell::console_line_source();
  return vendra_shell::run(*lines, std::cout, settings);
}
