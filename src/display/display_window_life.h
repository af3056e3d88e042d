// Opening and closing a display's window once its mode is decided
// (display_mode_switch.h decides it): the position on the monitor, the
// default drag and size regions, what opening and closing change in the
// record, and the window following a new size.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// The window itself: borders, position on the monitor, default regions,
// the window layer's opening, input interest, the pointer, the first
// refresh. ERR_GETMONITORINFO, ERR_DISPLAYSIZE, ERR_WINDOW end it with the
// window closed.
ErrorCode display_create_window(VmState* vm, DisplayRecord* d, int activate, int realize);
// Closes the window of d, or of old (an earlier copy of d whose window is
// still open) when given (DCLOSE_* flags). A full-screen display (no
// backfill itself) closed without DCLOSE_KEEP_MODE frees its backfill and
// gives the monitor (restore_monitor when set) its desktop mode back; else
// DCLOSE_FREE_BACKFILL frees the backfill. The placement is saved, the
// input reset, and the record is closed, inactive and windowed afterwards.
ErrorCode display_close_window(VmState* vm, DisplayRecord* d, DisplayRecord* old, int flags);
// The drag and size regions the script did not give: a 15-pixel drag bar
// over the top, a 10 x 10 size handle in the bottom right corner; both
// lists are kept inside the display.
void display_default_regions(DisplayRecord* d);
// Resolves the chosen coordinates of d on its monitor: special positions
// against the outer size (inner size and frame) within the monitor, then
// the monitor's origin; those become desktop coordinates (their relative
// flags 0). ERR_GETMONITORINFO.
ErrorCode display_place_on_monitor(DisplayRecord* d, bool x, bool y);
// After a size change: the default regions made again (scaled for a scaled
// display), the window moved and sized unless keep_geometry, the regions
// handed to it.
void display_resize_window(DisplayRecord* d, int keep_geometry);
