// Runs plug-in code that may call raising machine slots inside a protected
// call, so that an error it raises comes back as a code instead of ending
// the player (at start-up and shutdown no script call protects it).
#pragma once

#include <functional>

#include "base/error_codes.h"

struct VmState;

// work's code, or the code that unwound it.
ErrorCode plugin_run_protected(VmState* vm, const std::function<ErrorCode()>& work);
