// The platform's Wait: blocks for a number of milliseconds while keeping the
// windows current, so a quit request ends it early.
#pragma once

#include "base/error_codes.h"

struct VmState;

// 0 at once for ms 0; ERR_TIMER when the one-shot timer cannot start;
// ERR_USERABORT (or the poll's code) when the script must stop.
ErrorCode wait_with_events(VmState* s, int ms);
// The wait of the script's waiting commands: a display adapter's own sleep
// when it took the timed wait over, else wait_with_events.
ErrorCode wait_milliseconds(VmState* s, int ms);
