// The main loop without windows: the script runs on its own thread in a
// protected call while the main thread waits for wake-ups and its end.
#pragma once

#include "core/error/error_codes.h"

struct VmState;

// Runs the function on the top of vm's stack; returns the code of its
// protected call (0 normal end, ERR_USERABORT after End), or ERR_THREAD.
ErrorCode run_main_loop(VmState* vm);
