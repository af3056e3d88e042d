// Requiring a plug-in by name and lowest version: a listed one is loaded and
// activated, a library that waits for its requirement is registered, and
// the plug-in's RequirePlugin runs once.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"

struct VmState;

// name with or without ".pmp". skip: register a waiting library's constants
// only and call no RequirePlugin; adapters_only: call RequirePlugin only of
// a file or directory adapter. options go to RequirePlugin as tag 2, result
// (cleared first) as tag 1, each only when given. A plug-in that is not
// known, or older than version.revision, gives ERR_REQUIREPLUGIN naming
// "<name>.pmp" (with " <version>.<revision>" when either is non-zero).
ErrorCode plugin_require(VmState* vm, const char* name, int version, int revision, int skip, int adapters_only,
                         const PluginRequireOption* options, uint32_t* result);
