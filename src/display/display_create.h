// The life of a display record: creation from CreateDisplay's options (with
// the default display of start-up among them), its back buffers, input
// reset, release and freeing, and the freeing of every display at shutdown.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct DisplayRecord;
struct DisplayOptions;

// A zeroed record with the defaults of a new display: centred (both
// relative), 640 x 480, title "Pantomime", closed, output DISPLAY, scale 1,
// every handler empty, windowed with the default backfill, colour fill.
// NULL without memory.
DisplayRecord* display_record_new();

// The options of a new record (display_record_new's defaults): ERR_MEM.
ErrorCode display_default_options(DisplayOptions* o);

// CreateDisplay (ref: {id, NULL}, or an automatic request with a non-NULL
// handle), options the argument index of its option table (0: none). An
// existing display of a numbered id is freed first (its checks hold). The
// record is linked and *out set; a failure frees everything it made.
ErrorCode display_create(VmState* vm, ObjectRef ref, int options, DisplayRecord** out);
// The same from a value (the backfill of a full-screen display): the
// record's defaults are overwritten by options (picture and size too).
ErrorCode display_create_with(VmState* vm, ObjectRef ref, const DisplayOptions& options, int is_backfill,
                              DisplayRecord** out);

// The checks of FreeDisplay in their order, then the freeing: the current
// display (ERR_FREEADISPLAY), asynchronous drawing on it (ERR_ADFFREEDISP),
// attached satellites (ERR_SATFREEDISP), a video on it (ERR_VIDATTACHED).
// With report 0 a display that does not exist is no error.
ErrorCode display_free_when_idle(VmState* vm, ObjectRef ref, int report);
// Closes an open window, unlinks, releases and frees the record.
void display_free(VmState* vm, DisplayRecord* d);
// Frees what the record owns (a picture it made unless at_exit, where the
// picture store frees every picture).
void display_release(VmState* vm, DisplayRecord* d, int at_exit);
// Key states and buttons cleared (the window's too).
void display_reset_input(DisplayRecord* d);
// Both back buffers for the picture's size (an unscaled display ends here).
// A scaled display then takes its window size: the scale size (with its
// bars), or with "fitscale" its monitor less the frame, and the letterbox
// bars and factors that go with it; the window itself is left alone.
ErrorCode display_prepare_buffers(VmState* vm, DisplayRecord* d);
// Library close: the asynchronous drawings freed, every display closed and
// freed, the current display cleared, the kept icons and bitmaps freed.
void display_free_all(VmState* vm);
