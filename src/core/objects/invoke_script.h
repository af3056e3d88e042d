// Calls a global script function by name with typed arguments (start-up runs
// the creating command of each declared object this way).
#pragma once

#include "base/error_codes.h"

struct VmState;

// Argument kinds: each is followed by its value, except INVOKE_NIL.
enum : int {
  INVOKE_INT = 0,        // int
  INVOKE_UINT = 1,       // unsigned int
  INVOKE_STRING = 2,     // const char*
  INVOKE_NIL = 3,        // no value
  INVOKE_USERDATA = 4,   // void*
  INVOKE_OBJECT_REF = 5, // const ObjectRef*
};

// Unprotected: a script error travels to the caller's protected call.
// With no VmState it returns 0.
ErrorCode invoke_script_function(VmState* s, const char* name, int nresults, int nargs, ...);
