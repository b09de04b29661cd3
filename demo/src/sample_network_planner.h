#pragma once

#include <string>

#include "standin/server.h"

namespace demo {

// The sample city's journey planner: the answers to its location, trip and
// journey-detail requests, in the planner's XML.
class SamplePlanner {
 public:
  // `detail_url` is the absolute URL of the journey-detail request up to
  // and including "?id=".
  explicit SamplePlanner(std::string detail_url) : detail_url_(std::move(detail_url)) {}

  // Stops whose names begin with, have a word beginning with, or contain the
  // place text, best first, then other places the same way.
  standin::Answer locations(const standin::RecordedRequest& request) const;
  // Trips between the stops originId and destId, at or after the time on
  // the date asked for (08:00 on 10.07.20 when either is absent or cannot
  // be read).
  standin::Answer trips(const standin::RecordedRequest& request) const;
  // The calls of the run that a journey-detail id names.
  standin::Answer journey_detail(const standin::RecordedRequest& request) const;

 private:
  std::string detail_url_;
};

}  // namespace demo
