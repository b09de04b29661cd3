#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "base/result.h"
#include "standin/server.h"
#include "vendra/planner_client.h"
#include "vendra/xml_decode.h"

namespace vendra::testing {

// The decoder's description of a failure, or a marker when the text decoded.
template <class T>
std::string failure_of(const base::Result<T, XmlError>& result) {
  return result ? std::string("<decoded>") : result.error().message;
}

// A complete trip answer: one trip of two legs with every field given once.
inline constexpr const char* kTripAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<TripList xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="trip.xsd">
  <Trip>
    <Leg name="IC 841" type="IC" index="0">
      <Origin name="North Square St." type="ST" routeIdx="12" time="10:15" date="03.04.24"
              track="5" rtTime="10:17" rtDate="03.04.24" rtTrack=""/>
      <Destination name="Island Quay St." type="ST" routeIdx="15" time="11:02" date="03.04.24"/>
      <Notes text="Bicycles &amp; prams"/>
      <JourneyDetailRef ref="https://planner.invalid/bin/rest.exe/journeyDetail?ref=12%2F34&amp;date=03.04.24"/>
      <MessageList>
        <Message>
          <Header>
            Works on the line
          </Header>
          <Text>Track 5 is closed</Text>
        </Message>
      </MessageList>
    </Leg>
    <Leg name="Walk" type="WALK">
      <Origin name="Island Quay St." type="ST" time="11:02" date="03.04.24"/>
      <Destination name="Harbour Road 1" type="ADR" time="11:10" date="03.04.24"/>
    </Leg>
  </Trip>
</TripList>
)";

// A complete journey-detail answer: a run of stops, a run of notes, messages.
inline constexpr const char* kJourneyDetailAnswer = R"(<?xml version="1.0" encoding="UTF-8"?>
<JourneyDetail xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="detail.xsd">
  <Stop name="North Square St." x="12565" y="55673" routeIdx="0" depTime="10:15" depDate="03.04.24"
        track="5" rtDepTime="10:17" rtDepDate="03.04.24" rtTrack="6"/>
  <Stop name="Mill Bridge" x="-12" y="0" routeIdx="65536" arrTime="10:40" arrDate="03.04.24"
        depTime="10:41" depDate="03.04.24" rtArrTime="10:42" rtArrDate="03.04.24"/>
  <Stop name="Island Quay St." x="12620" y="55400" routeIdx="2" arrTime="11:02" arrDate="03.04.24"/>
  <Note text="Bicycles allowed" routeIdxFrom="0" routeIdxTo="2"/>
  <Note text="Quiet zone"/>
  <MessageList/>
</JourneyDetail>
)";

inline constexpr const char* kBasePath = "/bin/rest.exe/";

// A planner client for the stand-in server, trusting its certificate.
inline PlannerClient client_for(const standin::Server& server) {
  auto client = PlannerClient::create(
      {.base_url = server.origin() + kBasePath, .extra_ca_pem = server.ca_pem()});
  if (!client) throw std::runtime_error(client.error().message);
  return std::move(*client);
}

// An XML answer on one of the planner's paths.
inline standin::Route xml_route(std::string name, std::string body, int status = 200) {
  return {.path = kBasePath + name,
          .status = status,
          .headers = {{"Content-Type", "text/xml; charset=utf-8"}},
          .body = std::move(body)};
}

}  // namespace vendra::testing
