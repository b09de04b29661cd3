#pragma once

#include <string_view>

#include "base/result.h"
#include "kolvo/records.h"
#include "kolvo/seat_client.h"
#include "vendra-shell/shell_error.h"
#include "vendra/trip_list.h"

namespace vendra_shell {

// The booking service's first journey that leaves at the trip's departure
// moment (the first leg's origin date and time), compared with the date and
// time of day the service wrote, in its own offset.
// DateTimeParse when the trip's date or time cannot be read (or it has no
// legs), Kolvo when the journey search fails, Local when no journey matches
// or the answer holds no result block.
base::Result<kolvo::Journey, ShellError> match_journey(const kolvo::SeatClient& client,
                                                       const vendra::Trip& trip);

}  // namespace vendra_shell
