// The present path: a back-buffer rectangle reaching the display's window,
// and the redraw of a whole display that every whole-display change ends with.
#pragma once

#include "core/error/error_codes.h"
#include "pixel/bitmap_handle.h"

struct VmState;
struct DisplayRecord;

// Copies the w x h rectangle of src at (sx, sy) to (x, y) of d's window.
// With DREFRESH_SCALE, a scaled display whose size differs from the
// source's gets it stretched to its scaled size. Nothing happens between
// BeginRefresh and EndRefresh unless DREFRESH_AFTER_OPEN is given.
void display_present_rect(const BitmapHandle* src, int sx, int sy, DisplayRecord* d, int x, int y, int w, int h,
                          int flags);
// Redraws the whole display: its picture, layers and sprites composed into
// the work buffer and presented (flags pass on to the present), then the
// videos that play on it.
ErrorCode display_refresh(VmState* vm, DisplayRecord* d, int flags);
