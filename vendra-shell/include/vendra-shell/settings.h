#pragma once

#include <string>

namespace vendra_shell {

// Where the two services are; fixed when the program is built.
struct Settings {
  std::string planner_base_url;  // "https://" + host + "/bin/rest.exe/"
  std::string booking_base_url;  // "https://" + host + "/api/netbutik/"
  // A CA trusted besides the platform's roots; only tests and the demo set it.
  std::string extra_ca_pem{};
};

}  // namespace vendra_shell
