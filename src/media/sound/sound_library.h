// The "sound" script library: samples, musics, tracker modules and the
// audio channels. Identifying sound files works; the commands that load and
// play them report ERR_UNIMPLCMD until samples and musics are built.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kSoundCommands[];
extern const ConstantTable kSoundConstants[];

ErrorCode sound_library_open(VmState* vm);
