// The plug-in attribute switch of the system table: the applet's text
// fields, two runtime attributes, and the single settings the host holds
// for plug-ins (33 long operations never stop for events, 39 CheckEvent
// returns at once, 43 the RaiseOnError handler does not run; 35, 38, 40 and
// 45 are kept and read back).
#pragma once

#include <cstdint>

#include "pantomime/plugin.h"

// One item: tag 25 clears its value; 26-30 and 37 store a pointer to the
// applet's title, version, copyright, author, description and identifier
// fields (256 bytes each) through the item's value (a char**); 31 sets
// runtime attribute 10; 44 stores runtime attribute 11 through an int32_t*;
// a setting stores the item's value, or with PLUGINATTR_GET in the tag
// stores the setting through an int32_t*. 1 when the tag was handled.
int api_system_attr(PluginTagItem* item);
// Every item of the list; the number handled.
int api_system_attrs(PluginTagItem* items);
// The setting of a tag, 0 for tags the host does not hold.
int plugin_system_setting(int tag);
