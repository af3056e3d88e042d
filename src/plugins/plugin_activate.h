// Activation of a loaded plug-in: its script libraries, constants and saver
// formats join the script machine.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "plugins/entry_points.h"

struct VmState;
struct PluginListEntry;

// For a loaded entry (a listed one gives 0): the libraries unless they wait
// for a requirement, then the image, anim and sample saver formats.
ErrorCode plugin_activate(VmState* vm, PluginListEntry* entry);

// Registers every library of a library plug-in: with commands, its command
// tables (a base name "name:" makes methods of the registry metatable
// "<modulename>.pmp.name"; ERR_INTERNAL for a name of 64 or more
// characters) and then InitLibrary, whose code is returned; with constants,
// its constant tables.
ErrorCode plugin_register_library(VmState* vm, PluginListEntry* entry, int constants, int commands);

// Asks the register entry point of a saver slot for its formats in two
// passes (the first counts, the second copies; ERR_INTERNAL after 4096),
// keeps copies of the records in the PluginInfo's list slot and registers a
// constant prefix + name for each with the format id as its value.
ErrorCode plugin_register_saver_formats(VmState* vm, const char* prefix, PluginSlot register_slot,
                                        PluginSlot list_slot, uint32_t more_flag, PluginInfo* info);
// The most formats one saver may declare.
constexpr int PLUGIN_SAVER_FORMATS_MAX = 4096;
// The saver format arrays of the three saver slots.
void plugin_saver_formats_free(PluginInfo* info);
