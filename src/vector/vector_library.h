// The "vectorgraphics" script library: its command and constant tables,
// its open (the default style, the inbuilt engine, the path list) and its
// close (every path, the dash array, the vector fonts).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

extern const CommandTable kVectorCommands[];

ErrorCode vector_library_open(VmState* vm);
void vector_library_close(VmState* vm);
