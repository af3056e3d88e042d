// The loaders of the floors below, filled from the host's lists: the sound
// plug-in streams, the anim readers and anim savers, the sample and image
// savers, the file layer's LoaderList hooks and adapters, and the names
// scripts see of plug-in loaders.
#pragma once

#include <cstdint>

#include "pantomime/plugin.h"

// Installs every seam (start-up).
void loader_seams_install();

// A file or directory adapter joined or left its list: the file layer's
// adapter record follows.
void vfs_adapter_joined(PluginInfo* info, uint32_t capability);
void vfs_adapter_left(PluginInfo* info, uint32_t capability);
// Every adapter record goes (shutdown).
void vfs_adapters_forget();
