// Loading one plug-in library: the checks before any of its code runs, its
// InitPlugin, what it declares about itself, and its entry points; and
// unloading it again.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"

// The host's handle of one loaded library (24 bytes).
struct LoadedPlugin {
  uint32_t capabilities;  // copied from the PluginInfo after the checks
  uint32_t reserved;
  PluginInfo* info;
  void* module;
};
static_assert(sizeof(LoadedPlugin) == 24, "LoadedPlugin is 24 bytes");

// Loads the plug-in file at path (in the current TextMode). On success hands
// out the LoadedPlugin and its capabilities; on failure nothing survives and
// the code is ERR_LOADPLUGIN (the file part as message argument),
// ERR_NEWPMPLUGIN, ERR_PLUGINSYMBOL, ERR_PLUGINTYPE, ERR_MEM or what joining
// a loader list gave. ClosePlugin runs on every failure after InitPlugin
// accepted.
ErrorCode plugin_load_module(const char* path, uint32_t* capabilities, LoadedPlugin** out);
// ClosePlugin, then the library, the PluginInfo and the LoadedPlugin go.
void plugin_unload_module(LoadedPlugin* plugin);

// Why the last plugin_load_module refused a file before or while loading it
// ("a Windows library", "built for aarch64", the loader's message); "" when
// the last refusal had no such cause or nothing was refused.
const char* plugin_load_cause();
