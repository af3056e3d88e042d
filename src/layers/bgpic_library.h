// The "bgpic" script library. Its first command is EndSelect, which ends
// every selection of a drawing target; the background picture commands join
// with the background picture store.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

extern const CommandTable kBgpicCommands[];

ErrorCode bgpic_library_open(VmState* vm);
