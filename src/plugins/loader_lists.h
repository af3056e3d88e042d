// The loader lists: for each of the six capabilities whose plug-ins open
// files (pictures, anims, sounds, videos, and the file and directory
// adapters) the plug-ins in the order they are tried. A plug-in joins when
// it is loaded (unless its ExtensionFlags keep it off), when it adds itself,
// or when a LoaderList names it.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"

struct PluginLoaderNode {
  PluginLoaderNode* next;
  PluginInfo* info;
};

// The head of one capability's list; NULL for any other capability.
PluginLoaderNode** plugin_list_for_cap(uint32_t capability);
// Appends info at the tail without looking for doublets. Needs an applet of
// version 6.0 or later (ERR_OLDAPPLET, "6.0"); ERR_MEM.
ErrorCode plugin_list_append(PluginLoaderNode** list, PluginInfo* info);
// ERR_WRONGUSAGE for a capability without a list, else plugin_list_append.
ErrorCode plugin_add_loader(PluginInfo* info, uint32_t capability);
// Removes every node of info from that capability's list.
void plugin_remove_loader(PluginInfo* info, uint32_t capability);
// Stores the loader flags of one of the six capabilities; others are ignored.
ErrorCode plugin_set_loader_flags(PluginInfo* info, uint32_t capability, uint32_t flags);
// The PluginInfo.loaderflags index of a capability, -1 for the others.
int plugin_loader_index(uint32_t capability);
// Empties the six lists (shutdown).
void plugin_loader_lists_free();
