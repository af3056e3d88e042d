// The debug interface as the runtime uses it: the script position of a
// failure taken from the call stack, and the switch of the native-call trace.
#pragma once

#include "core/vm/vm_debug_access.h"

// Fills the script position (source, command, line) from the call stack:
// the first level whose source is a real chunk name, the first named
// function (a native command in its registered spelling), and the line of
// the innermost script level. after_command: a native command returned its
// error code and left the stack; the innermost script level's call
// instruction names it. Otherwise the innermost level names itself: a
// script function that failed on its own is named, not what it was calling.
void debug_capture_position(VmState* vm, int after_command);

// DEBUGOUTPUT on and NODEBUG off: every native call prints its trace line.
void debug_set_call_trace(int debug_output, int no_debug);
