// A program built against the installed package: it decodes a small trip
// answer and a seat answer, and prints what it read.
#include <iostream>

#include "kolvo/json_decode.h"
#include "vendra/xml_decode.h"

int main() {
  const auto trips = vendra::decode_trip_list(R"(<TripList><Trip><Leg name="Bus 5A" type="BUS">
    <Origin name="North Square" type="ST" time="10:15" date="03.04.24"/>
    <Destination name="Harbour" type="ST" time="10:31" date="03.04.24"/></Leg></Trip></TripList>)");
  const auto seats = kolvo::decode_available_seat_result(R"({"additionalSeats": [{"searchId": 1,
    "journeyId": 2, "ticketClass": 2, "availableSeats": 12, "price": 129, "stretchIds": [3]}]})");
  if (!trips || !seats) return 1;
  const auto& leg = trips->front().front();
  const auto& free = seats->additional_seats.front();
  std::cout << leg.name << ": " << leg.Origin.name << " " << leg.Origin.time << " -> "
            << leg.Destination.name << " " << leg.Destination.time << ", " << free.available_seats
            << " seat(s) in class " << free.ticket_class << "\n";
}
