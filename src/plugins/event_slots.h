// The event slots of the plug-in interface: a plug-in that runs a loop of
// its own keeps the player's events going through them. Each returns 0 at
// once while the player shuts down.
#pragma once

#include "base/error_codes.h"

struct VmState;

// The event poll of long operations with flags; *stop tells whether the
// caller must stop. With flag 0x10, no code and no stop, the pending event
// handlers run and their code is returned.
ErrorCode api_check_events(VmState* vm, int flags, int* stop);
// Dispatches the queued events again and again until a pass runs no handler
// or a handler fails.
ErrorCode events_run_pending(VmState* vm);
// Blocks until a system event arrives (the display adapter's wait when one
// is installed).
ErrorCode api_wait_event(VmState* vm, int value);
// Flag 2 first draws the video frames queued for every display; then one
// step of the platform's events; with flag 1 and no code the pending event
// handlers run.
ErrorCode api_handle_events(VmState* vm, int flags);
