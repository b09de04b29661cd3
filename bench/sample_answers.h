#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vendra/trip_list.h"

namespace bench {

// Generated answers of the sizes the benchmarks measure. Every value varies
// with its position, so that no two records are alike, and a few names carry
// non-ASCII letters, as real answers do.

// A trip answer of `trips` trips of `legs` legs, each leg with a note, a
// journey reference and a message list.
std::string trip_answer(std::size_t trips, std::size_t legs);

// A journey-detail answer: a run of `stops` stops, a run of `notes` notes and
// a message list.
std::string journey_detail_answer(std::size_t stops, std::size_t notes);

// A journey search answer: one result block of `journeys` journeys, each with
// two stretches, two ticket offers with notices, and a message.
std::string journey_search_answer(std::size_t journeys);

// A search answer of one journey (id 0, search 4711) leaving on 3 April 2024
// at `departure` ("HH:MM"), with `tickets` ticket offers.
std::string ticket_offers_answer(std::size_t tickets, std::string_view departure);

// An available-seats answer of `entries` entries.
std::string available_seats_answer(std::size_t entries);

// The same text in ISO-8859-1; every character of `utf8` must have a byte
// there.
std::string latin1_from_utf8(const std::string& utf8);

// A trip of `legs` legs as the decoder gives it.
vendra::Trip long_trip(std::size_t legs);

}  // namespace bench
