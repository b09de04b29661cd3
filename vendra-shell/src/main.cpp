/*
 * Hands the service addresses and the console's lines to the shell's run, whose result is the exit
 * status; without a terminal it exits with 1.
 */
#include <iostream>

#include "vendra-shell/run.h"
#include "vendra-shell/terminal_line_source.h"

int main() {
  const vendra_shell::Settings settings{
      .planner_base_url = "https://" VENDRA_PLANNER_HOST "/bin/rest.exe/",
      .booking_base_url = "https://" KOLVO_BOOKING_HOST "/api/netbutik/",
  };
  const auto lines = vendra_shell::console_line_source();
  if (lines == nullptr) {
    std::cout << vendra_shell::kNoTerminal;
    return 1;
  }
  return vendra_shell::run(*lines, std::cout, settings);
}
