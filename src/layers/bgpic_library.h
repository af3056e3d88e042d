// The "bgpic" script library: creating, loading, converting, copying,
// scaling, freeing, showing and selecting background pictures, and
// EndSelect, which ends every selection of a drawing target.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

extern const CommandTable kBgpicCommands[];

ErrorCode bgpic_library_open(VmState* vm);

// The position options of a command whose argument at index, when it is the
// last one and a table, holds "x" and "y": each 99999 (unset) when missing
// or given as 100000 (KEEPPOSITION).
void get_xy_options(VmState* s, int index, int* x, int* y);

// LoadBGPic (bgpic_load.cpp).
int cmd_load_bgpic(VmState* s);
