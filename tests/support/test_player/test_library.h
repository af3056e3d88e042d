// The test library of pantomime_testplayer: commands that tests need
// beside the real libraries (scripted owners of the system's seams). Each
// part adds its command table here and to the list in test_library.cpp.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct CommandTable;

// async_owner.cpp: asynchronous drawing objects with a scripted owner.
extern const CommandTable kAsyncOwnerCommands[];
// text_paths.cpp: the text renderer's direct path switched off and counted.
extern const CommandTable kTextPathCommands[];
// fx_test.cpp: seeded generators, step records and the probe effect.
extern const CommandTable kFxTestCommands[];

// Registers every part's commands as globals.
ErrorCode test_library_open(VmState* vm);
