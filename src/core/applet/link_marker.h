// The link marker: a record in the player's own data that the linking tool
// patches with the offset of an appended applet, and the block of linked
// plug-ins that may precede that applet.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct RunOptions;
struct AppletRecord;

inline constexpr uint32_t kLinkMarkerNone = 0xDEADC0DE;
inline constexpr char kLinkMarkerText[] = "Corvane Works Studios";
inline constexpr int kLinkMarkerSize = 36;

// A 36-byte copy of the marker (mem_alloc), NULL when out of memory.
uint8_t* marker_copy();
// Reads the marker into the start-up state: the linked offset and flag.
void link_marker_read();
// Unpacks the linked plug-ins of a linked executable into a fresh private
// temporary folder and moves the linked offset behind their block.
ErrorCode unpack_linked_plugins(const char* program_path, RunOptions* options,
                                AppletRecord* applet, uint32_t offset);
// True when name is a plain file name: no separator, not "." or "..".
bool plugin_name_is_plain(const char* name);
