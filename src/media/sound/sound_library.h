// The "sound" script library: samples, musics, tracker modules and the
// audio channels.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;
struct ConstantTable;

extern const CommandTable kSoundCommands[];
extern const ConstantTable kSoundConstants[];

ErrorCode sound_library_open(VmState* vm);
// Shutdown, in its two places: the channels stop early, the samples and
// the device go last (with the sound events, the locks and the table).
void sound_stop_all_at_exit(VmState* vm);
void sound_free_all(VmState* vm);
