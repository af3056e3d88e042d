// The "layers" script library: switching a display's layer mode, inserting,
// showing, hiding, removing, swapping, naming and undoing layers, freeing
// them all, collisions, the debug dump, the queries, CreateLayer,
// SelectLayer and the video-layer commands. The style commands and the move
// lists answer ERR_UNIMPLCMD until they are built.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ObjectHeader;

extern const CommandTable kLayersCommands[];
// The MoveList objects (AddMove, ClearMove, DoMove).
extern ObjectHeader* movelist_list;

// Registers the table under "layers" and the MoveList object list.
ErrorCode layers_library_open(VmState* vm);
// At exit: every MoveList.
void layers_shutdown(VmState* vm);
