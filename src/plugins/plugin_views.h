// The plug-in list as the system library's commands see it (GetPlugins,
// HavePlugin, EnablePlugin, DisablePlugin, LoadPlugin).
#pragma once

// Fills the plug-in entries of the system library's hooks.
void plugin_views_install();
// Forgets every view (the entries they showed are freed).
void plugin_views_clear();
