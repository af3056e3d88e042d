// SetDisplayAttributes: the display options read as values (the display's
// own, changed by the table) and brought to the display field by field:
// style, title, position, regions, menu and monitor go straight to the
// record; a new size, scale or picture goes through the size engine or
// display_show_bgpic; the window follows (opening again where the window
// system cannot change a property of an open window).
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// The options of the table at index applied to d. The first failure; a
// failure while reading changes nothing.
ErrorCode display_set_attributes(VmState* vm, DisplayRecord* d, int index);

// SetDisplayAttributes(table), on the current display.
int cmd_set_display_attributes(VmState* s);
