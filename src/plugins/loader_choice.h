// The loader-choice rule: which plug-ins of a capability's loader list a
// LoaderList lets try a file, and in which order. Every loader of the
// player (pictures, anims, sounds, videos, file and directory adapters)
// walks its list through here; the built-in readers come after.
#pragma once

#include <cstdint>
#include <vector>

#include "pantomime/plugin.h"

// Appends the plug-ins the list names (items other than the keywords, cut
// at 255 bytes, compared without case) to the capability's loader list: the
// first loaded plug-in of that module name that is not disabled, has the
// capability and is not on the list yet. Such a plug-in becomes `named`: it
// then serves only lists that name it. Nothing for a default list or a
// capability without a list.
void loaderlist_activate(const char* loaders, uint32_t capability);

// Whether the rule lets info try a file for this list: not disabled; not
// kept back by loader flag 1 until required; admitted by the list (with the
// "plugin" wildcard); and, once `named`, named by the list itself.
// check_named false skips the last test (identifying a picture does).
bool loader_admits(const PluginInfo* info, uint32_t capability, const char* loaders, bool check_named = true);

// Activates the list's names, then the plug-ins of the capability's loader
// list that the rule admits, in order (check_named false: no activation and
// no test of `named`, as identifying a picture walks). A copy: a plug-in that adds or
// removes loaders while it is tried changes only the next walk.
std::vector<PluginInfo*> loader_candidates(uint32_t capability, const char* loaders, bool check_named = true);

// The module name GetAttribute reports for a plug-in loader (the lookup of
// core's loader_name), NULL for a pointer that is no loaded plug-in.
const char* plugin_loader_module_name(const void* loader);
