// The "math" script library.
#pragma once

#include "base/error_codes.h"

struct VmState;

// Registers the commands and PI, and seeds the run-time library's generator
// and the 48-bit generator with the calendar time in seconds.
ErrorCode math_library_open(VmState* s);
