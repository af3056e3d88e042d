// The plug-in host at start-up and shutdown.
#pragma once

#include "base/error_codes.h"

struct VmState;

// Installs what lower floors ask of the host: the system library's plug-in
// commands and the applet's plug-in requirements.
void plugin_host_install();

// Loads the plug-ins of the linked plug-ins' folder and of "Plugins" beside
// the program (the SKIPPLUGINS items only listed), then activates them in
// list order; the first activation error stops.
ErrorCode load_and_activate_plugins(VmState* vm, const char* program_path);

// Shutdown, in this order, after the libraries are closed: _FreeLibrary of
// every library that InitLibrary was called for; then what plug-ins
// registered (runtime attribute handlers, the library list, error texts,
// object kinds, the loader lists). plugins_free_all comes after the machine
// is closed.
void plugin_libraries_free(VmState* vm);
void plugin_registrations_free(VmState* vm);
