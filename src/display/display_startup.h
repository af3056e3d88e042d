// Start-up's part of the displays: once the declared objects exist, the
// windows of the declared displays open, the objects that waited for a
// display get their bitmaps, and one display becomes current.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;

// Opens every display that is closed, not "hidden" and not a backfill, in
// list order (the first one realizes the start-up objects); makes current
// the first such display flagged "active" (and activates it), else display
// 1, else the first display that is no backfill; then the brushes that
// waited for every display are realized. The first error ends it.
ErrorCode displays_open_at_startup(VmState* vm, int quiet);
// Objects loaded before any display existed get their bitmaps, "done" (and
// unless quiet "And Action!") is printed and the run turns quiet; "desktop"
// displays take their monitor's pixels; every display gets its buffers.
ErrorCode startup_realize_objects(VmState* vm, DisplayRecord* d);
// The pixels of d's monitor, kept for the run (ERR_GETMONITORINFO without
// the monitor, ERR_GRABSCREEN without a screen to read).
ErrorCode desktop_grab(DisplayRecord* d);
// A "desktop" display's picture takes its monitor's pixels; when they
// cannot be read it is black and the debug output says why.
void desktop_show(DisplayRecord* d);
// Library close: the kept desktop pixels go.
void desktop_bitmap_free();
