// The PluginApi record handed to every plug-in's InitPlugin: the interface
// version 7.1 and the sixteen function tables.
#pragma once

#include "pantomime/plugin.h"

// The one record; it lives for the whole run.
const PluginApi* plugin_api();
