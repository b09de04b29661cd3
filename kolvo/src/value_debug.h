#pragma once

#include "base/debug_text.h"
#include "kolvo/values.h"

namespace kolvo {

// The debug forms of debug_string(), written in place: a long list renders
// millions of them.
void append_debug(base::DebugSink& sink, const Number& number);
void append_debug(base::DebugSink& sink, const DateTime& date_time);

}  // namespace kolvo
