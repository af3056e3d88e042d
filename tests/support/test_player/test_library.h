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
// fake_adapters.cpp: a fake display adapter and requester adapter, chosen
// by the environment and installed as plug-ins install themselves.
extern const CommandTable kFakeAdapterCommands[];
ErrorCode fake_adapters_install(VmState* vm);
// hook_commands.cpp: display hooks that print what they see.
extern const CommandTable kHookCommands[];
// After the player has shut down: the hooks are removed once more.
void hook_commands_shutdown();

// Registers every part's commands as globals and installs the adapters.
ErrorCode test_library_open(VmState* vm);
