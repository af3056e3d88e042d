// The backfill: a borderless display over the whole monitor behind a
// full-screen or fake full-screen display, showing a colour, a gradient, a
// texture or a picture. Its display, picture and brush are the player's own
// objects (automatic ids), made and freed here without the script's globals.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;
struct BackfillOptions;

// The backfill's picture at the monitor's size (less the title bar unless
// hide_title_bar; *y: where it starts): a colour, a gradient from color to
// end_color, a texture brush tiled, or a picture brush (copied, or loaded
// from its file; scaled to the monitor with "scalepicture") drawn at its
// position over a colour or gradient. The picture becomes
// d->backfill_bgpic, the brush d->backfill_brush.
ErrorCode backfill_picture_create(VmState* vm, DisplayRecord* d, const BackfillOptions& backfill, int* y);
// The picture, then the backfill display over d's monitor (borderless,
// fixed, its pointer hidden), full screen as d is: d->backfill_display.
// Its window is opened by the caller, before d's.
ErrorCode backfill_display_create(VmState* vm, DisplayRecord* d, const BackfillOptions& backfill);
// Frees the backfill display, picture and brush made for d; each reference
// is cleared first. The first error.
ErrorCode display_free_backfill_objects(VmState* vm, DisplayRecord* d);
// The backfill display of d, NULL when it has none.
DisplayRecord* display_backfill_of(const DisplayRecord* d);
