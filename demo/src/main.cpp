#include <iostream>

#include "demo/sample_network.h"
#include "standin/server.h"
#include "vendra-shell/run.h"
#include "vendra-shell/terminal_line_source.h"

// The shell against stand-in services on loopback, trusting their
// certificate made at start.
int main() {
  // The console first: on Windows it sets how standard output is written.
  const auto lines = vendra_shell::console_line_source();
  if (lines == nullptr) {
    std::cout << vendra_shell::kNoTerminal;
    return 1;
  }
  standin::Server server;
  if (!server.start_error().empty()) {
    std::cout << "the stand-in services could not start: " << server.start_error() << '\n';
    return 1;
  }
  demo::add_sample_network(server);
  const vendra_shell::Settings settings{
      .planner_base_url = server.origin() + "/bin/rest.exe/",
      .booking_base_url = server.origin() + "/api/netbutik/",
      .extra_ca_pem = server.ca_pem(),
  };
  std::cout << demo::kSampleNetworkBanner << '\n';
  return vendra_shell::run(*lines, std::cout, settings);
}
