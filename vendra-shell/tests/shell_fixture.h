#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "standin/server.h"
#include "vendra-shell/line_source.h"
#include "vendra-shell/run.h"
#include "vendra-shell/settings.h"

namespace vendra_shell_test {

inline constexpr std::string_view kPlannerPath = "/bin/rest.exe/";
inline constexpr std::string_view kBookingPath = "/api/netbutik/";

// A shell run against the stand-in planner and booking service, one server
// for both, fed whole sessions of lines.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest() { planner({.path = std::string(kPlannerPath)}); }

  vendra_shell::Settings settings() const {
    return {.planner_base_url = server_.origin() + std::string(kPlannerPath),
            .booking_base_url = server_.origin() + std::string(kBookingPath),
            .extra_ca_pem = server_.ca_pem() + more_ca_pem_};
  }

  // The whole output of a run fed `input`.
  std::string session(std::string_view input, int* status = nullptr) const {
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    vendra_shell::StreamLineSource lines(in, out);
    const int result = vendra_shell::run(lines, out, settings());
    if (status != nullptr) *status = result;
    return out.str();
  }

  void planner(standin::Route route) { server_.add_route(std::move(route)); }

  // An XML answer of the planner for GET <base>name?query.
  void planner_xml(std::string_view name, std::string_view query, std::string body) {
    server_.add_route({.path = std::string(kPlannerPath) + std::string(name),
                       .query = std::string(query),
                       .headers = {{"Content-Type", "text/xml; charset=utf-8"}},
                       .body = std::move(body)});
  }

  // A location answer listing one stop for the place text's query.
  void stop(std::string_view input_query, std::string_view name, long long id) {
    planner_xml("location", input_query,
                "<LocationList><StopLocation name=\"" + std::string(name) +
                    "\" x=\"12565000\" y=\"55673000\" id=\"" + std::to_string(id) +
                    "\"/></LocationList>");
  }

  standin::Server server_;
  // CA certificates of further stand-in servers the shell trusts too.
  std::string more_ca_pem_{};
};

// One leg element of a trip answer.
inline std::string leg_xml(std::string_view name, std::string_view type, std::string_view origin,
                           std::string_view departure, std::string_view destination,
                           std::string_view arrival, std::string_view detail_ref = "",
                           std::string_view date = "10.07.20") {
  std::string xml = "<Leg name=\"" + std::string(name) + "\" type=\"" + std::string(type) + "\">";
  xml += "<Origin name=\"" + std::string(origin) + "\" type=\"ST\" time=\"" +
         std::string(departure) + "\" date=\"" + std::string(date) + "\"/>";
  xml += "<Destination name=\"" + std::string(destination) + "\" type=\"ST\" time=\"" +
         std::string(arrival) + "\" date=\"" + std::string(date) + "\"/>";
  if (!detail_ref.empty()) xml += "<JourneyDetailRef ref=\"" + std::string(detail_ref) + "\"/>";
  xml += "</Leg>";
  return xml;
}

inline std::string trip_list_xml(std::initializer_list<std::string> trips) {
  std::string xml = "<TripList>";
  for (const auto& trip : trips) xml += "<Trip>" + trip + "</Trip>";
  return xml + "</TripList>";
}

}  // namespace vendra_shell_test
