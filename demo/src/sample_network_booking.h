#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "sample_network_clock.h"
#include "standin/server.h"

namespace demo {

// The sample city's booking service: journey searches that offer the
// planner's train trips, and their free seats for the session that searched.
class SampleBookingDesk {
 public:
  // `base_url` is the service's absolute base URL, ending in "/"; `base_path`
  // its path.
  SampleBookingDesk(std::string base_url, std::string base_path);

  // The multipart search form: one result block whose journeys are the trips
  // of the planner between the two named stops, at or after the time on the
  // date asked for, that begin with a train. Opens a session (a cookie).
  standin::Answer search(const standin::RecordedRequest& request);
  // GET journeys/<searchId>/<id>/availableseats, for the session of that
  // search only; otherwise an error page.
  standin::Answer available_seats(const standin::RecordedRequest& request);

  // What the desk keeps of a journey it offered.
  struct Offer {
    std::uint32_t id = 0;
    std::vector<std::uint32_t> stretch_ids{};
    std::uint32_t second_class_seats = 0;
    std::uint32_t first_class_seats = 0;
  };

 private:
  struct SearchSession {
    std::string token{};
    std::vector<Offer> offers{};
  };

  std::string base_url_;
  std::string base_path_;
  std::mutex mutex_;
  std::mt19937_64 tokens_;
  std::uint32_t next_search_id_ = 4711;
  std::map<std::uint32_t, SearchSession> searches_;
};

}  // namespace demo
