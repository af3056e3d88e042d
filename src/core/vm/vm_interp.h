// The interpreter: runs script functions from the frame that the call
// machinery prepared, with script-to-script calls and returns in one loop.
#pragma once

#include "core/vm/vm_object.h"

// Runs the current frame's script function from its saved position until it
// returns to native code; gives its first result (the results run up to the
// top). When the stop flag is set it returns at once with no results, every
// script frame it entered unwound.
VmValue* vm_execute(VmState* s);
