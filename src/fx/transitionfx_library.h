// The "transitionfx" script library: the ten commands that change the
// display through a transition effect, their option table, and the effect
// constants.
#pragma once

#include "base/error_codes.h"
#include "fx/transition_state.h"

struct VmState;

// Opens the library (the globals table on the top).
ErrorCode transitionfx_library_open(VmState* vm);

// Reads the option table at index into the block: "type", "speed",
// "parameter", "undolevel", "dx", "dy", "layers", "forcerealtimelayers",
// "async", "noborderfade" (integers; ERR_NUMTABLEARG names a bad one).
void transition_read_options(VmState* vm, int index, TransitionState* block);
