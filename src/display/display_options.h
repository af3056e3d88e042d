// The option tables of the display commands: the display options that
// CreateDisplay (and SetDisplayAttributes) read into a record, the mode
// options of CreateDisplay and OpenDisplay, and the names of modes and
// backfill types.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct DisplayRecord;
struct DisplayModeOptions;
struct BackfillOptions;

// Windowed, no desktop, no screen size, the default backfill.
void display_mode_defaults(DisplayModeOptions* mode);
// No backfill: colours -1, position -100000 (unset), LoadBrush value -1.
void backfill_defaults(BackfillOptions* backfill);
// "windowed", "fullscreen", ... for a mode number; "(not found)" otherwise.
const char* display_mode_name(int mode);
// "color", "gradient", "texture", "picture"; "(not found)" otherwise.
const char* backfill_type_name(int type);

// The display options of the table at index: regions, style flags,
// position, scaling, orientation, menu, monitor, picture, size and fill,
// then the title and what follows from them. creating: for a new record
// (the "bgpic" rules and the monitor's recentring differ). Raises on a
// field of the wrong type; returns the first rule's failure.
ErrorCode display_read_attributes(VmState* vm, int index, DisplayRecord* d, int creating);
// "mode", "scrwidth", "scrheight", "scrdepth", "desktop", then the backfill
// (reset first, then read from the "backfill" table).
ErrorCode display_mode_options_read(VmState* vm, int index, DisplayRecord* d);
// "monitor" of CreateDisplay and OpenDisplay: 1-based, above 1 only for
// applets of version 6.0 or newer; *present tells whether it was given.
ErrorCode display_read_monitor(VmState* vm, int index, DisplayRecord* d, int* present);
