#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// Wall-clock minutes since 1 January 1970, 00:00. The sample network runs on
// one local clock and knows no time zones.
using Minute = std::int64_t;
inline constexpr Minute kMinutesPerDay = Minute{24} * 60;

// "H:MM" or "HH:MM" as minutes after midnight.
std::optional<Minute> read_clock_time(std::string_view text);
// "dd.mm.yy" (years 00 to 69 are 2000 to 2069, the others 19xx) as the first
// minute of that day.
std::optional<Minute> read_short_date(std::string_view text);
// "yyyy-mm-dd" as the first minute of that day.
std::optional<Minute> read_iso_date(std::string_view text);

// "HH:MM"
std::string clock_text(Minute at);
// "dd.mm.yy"
std::string short_date_text(Minute at);
// "2020-07-10T10:05:00+02:00": the same wall-clock time, with the offset of
// central European time on that date (summer time from the last Sunday of
// March to the day before the last Sunday of October).
std::string offset_date_time_text(Minute at);

}  // namespace demo
