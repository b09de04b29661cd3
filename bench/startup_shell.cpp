// The program's start-up against a planner named on the command line: the
// shell's main, with the base URL and an extra CA given instead of built in.
// Used only to time start-up; with nothing on its input it ends at the first
// prompt.

#include <iostream>
#include <string>

#include "process_status.h"
#include "vendra-shell/run.h"
#include "vendra-shell/terminal_line_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <planner base URL> <CA PEM file>\n";
    return 2;
  }
  const vendra_shell::Settings settings{
      .planner_base_url = argv[1],
      .booking_base_url = "https://booking.invalid/api/netbutik/",
      .extra_ca_pem = bench::read_file(argv[2]),
  };
  const auto lines = vendra_shell::console_line_source();
  return vendra_shell::run(*lines, std::cout, settings);
}
