// The "display" script library.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kDisplayCommands[];
extern const ConstantTable kDisplayConstants[];

ErrorCode display_library_open(VmState* vm);
// Shutdown: every display closed and freed (display_free_all), then what the
// library keeps.
void display_library_free(VmState* vm);
