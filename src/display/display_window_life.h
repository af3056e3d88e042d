// Opening and closing a display's window: the mode decision before it (a
// windowed opening; full screen, the mode requesters and scaled full screen
// join with the mode switch), the position on the monitor, the default drag
// and size regions, and what opening and closing change in the record.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// Opens the window of d in its mode (DOPEN_* flags). A "desktop" display
// opens borderless over its monitor; every other mode opens windowed for
// now. A windowed, unscaled display with a restore size of its own takes it
// first (and posts a size event). With DOPEN_REALIZE the start-up objects
// are realized first.
ErrorCode display_open_window(VmState* vm, DisplayRecord* d, int flags);
// The window itself: borders, position on the monitor, default regions,
// the window layer's opening, input interest, the pointer, the first
// refresh. ERR_GETMONITORINFO, ERR_DISPLAYSIZE, ERR_WINDOW end it with the
// window closed.
ErrorCode display_create_window(VmState* vm, DisplayRecord* d, int activate, int realize);
// Closes the window of d, or of old (an earlier copy of d whose window is
// still open) when given (DCLOSE_* flags). The placement is saved, the input
// reset, and the record is closed and inactive afterwards.
ErrorCode display_close_window(VmState* vm, DisplayRecord* d, DisplayRecord* old, int flags);
// Frees the backfill display, picture and brush made for d (through the
// script commands FreeDisplay, FreeBGPic and FreeBrush).
ErrorCode display_free_backfill_objects(VmState* vm, DisplayRecord* d);
// The drag and size regions the script did not give: a 15-pixel drag bar
// over the top, a 10 x 10 size handle in the bottom right corner; both
// lists are kept inside the display.
void display_default_regions(DisplayRecord* d);
// The size engine (DAPPLY_* flags). A window size change of a scaled
// display keeps its picture: the window takes w x h, the letterbox bars, the
// scale size and factors follow, the back buffers are made again and the
// picture is shown stretched (unless DAPPLY_KEEP_WINDOW, which leaves the
// window alone). Otherwise the display and its picture take w x h, the back
// buffers follow, the text cursor goes home; x and y: a new position
// (KEEPPOSITION keeps it).
ErrorCode display_apply_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h, int flags);
