/*
 * Connects the sample planner and the booking desk to the server's routes. Each handler holds a
 * shared pointer to its object, so the two live on after the function returns, for as long as a
 * route needs them. The planner is shared as const, while the desk changes with each search.
 */
#include "demo/sample_network.h"

#include <memory>
#include <string>

#include "sample_network_booking.h"
#include "sample_network_planner.h"

namespace demo {
namespace {

constexpr char kPlannerPath[] = "/bin/rest.exe/";
constexpr char kBookingPath[] = "/api/netbutik/";

}  // namespace

void add_sample_network(standin::Server& server) {
  const std::string planner_base = std::string(kPlannerPath);
  const std::string booking_base = std::string(kBookingPath);
  auto planner =
      std::make_shared<const SamplePlanner>(server.origin() + planner_base + "journeyDetail?id=");
  // The desk needs the bare path as well: it sets the cookie's path and is matched against the
  // path of seat requests.
  auto desk = std::make_shared<SampleBookingDesk>(server.origin() + booking_base, booking_base);

  server.add_route({.path = planner_base,
                    .headers = {{"Content-Type", "text/plain; charset=utf-8"}},
                    .body = "Stand-in journey planner of the sample city\n"});
  server.add_route(
      {.path = planner_base + "location",
       .respond = [planner](const standin::RecordedRequest& r) { return planner->locations(r); }});
  server.add_route(
      {.path = planner_base + "trip",
       .respond = [planner](const standin::RecordedRequest& r) { return planner->trips(r); }});
  server.add_route({.path = planner_base + "journeyDetail",
                    .respond = [planner](const standin::RecordedRequest& r) {
                      return planner->journey_detail(r);
                    }});
  server.add_route(
      {.method = "POST",
       .path = booking_base + "search",
       .respond = [desk](const standin::RecordedRequest& r) { return desk->search(r); }});
  // Matched by prefix because the search and journey ids are part of the path; the desk takes them
  // apart and refuses what does not fit.
  server.add_route(
      {.path = booking_base + "journeys/",
       .path_prefix = true,
       .respond = [desk](const standin::RecordedRequest& r) { return desk->available_seats(r); }});
}

}  // namespace demo
