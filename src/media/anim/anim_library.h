// The "anim" script library: anims loaded from files, cut from pictures and
// brushes, copied, scaled, changed frame by frame, drawn and drawn into,
// played (PlayAnim, PlayAnimDisk) and saved (SaveAnim and the anim streams).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kAnimCommands[];
extern const ConstantTable kAnimConstants[];

// Registers the commands, the constants, the anim and anim-stream lists
// and the GetAttribute row of anims.
ErrorCode anim_library_open(VmState* vm);
