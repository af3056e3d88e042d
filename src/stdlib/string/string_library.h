// The "string" script library.
#pragma once

#include "base/error_codes.h"

struct VmState;

// Registers the commands (no constants, no object lists).
ErrorCode string_library_open(VmState* s);
