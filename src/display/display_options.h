// The option tables of the display commands: the display options that
// CreateDisplay and SetDisplayAttributes read, as a value (DisplayOptions)
// taken from the record, read into and then applied to it; the mode
// options of CreateDisplay and OpenDisplay; the names of modes and backfill
// types.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "display/display_regions.h"
#include "display/flags.h"
#include "display/records.h"

struct VmState;
struct DisplayRecord;
struct DisplayModeOptions;
struct BackfillOptions;
struct MenuRecord;

// What the display options set of a display. A reader starts from what the
// display has (display_options_of) and changes only what the table gives.
struct DisplayOptions {
  uint32_t style;  // DSTYLE_*
  char title[256];
  int32_t x, y;  // special positions allowed; DISPLAY_POSITION_UNSET: not given
  int32_t x_relative, y_relative;
  int32_t width, height;
  int32_t autoscale, layerscale, smooth_scale;  // from the style bits
  int32_t scale_width, scale_height;
  int32_t letterbox_left, letterbox_top, letterbox_right, letterbox_bottom;
  int32_t fullscreen_scaled;
  DisplayRegion drag_regions[DISPLAY_REGION_MAX], drag_regions_scaled[DISPLAY_REGION_MAX];
  DisplayRegion size_regions[DISPLAY_REGION_MAX], size_regions_scaled[DISPLAY_REGION_MAX];
  int32_t drag_count, size_count, drag_given, size_given;
  FillStyle fill;
  BgPicRecord* bgpic;  // the picture "bgpic" named (NULL: none named)
  MenuRecord* menu;
  int32_t monitor;  // 0-based
  int32_t orientation;
  // Which fields the table gave (the rules that follow ask).
  int32_t x_given, y_given, scale_width_given, scale_height_given, monitor_given;
};

// The display's own values (bgpic: NULL).
void display_options_of(const DisplayRecord* d, DisplayOptions* o);
// Writes every field but bgpic, width and height into the record: the
// record keeps what no option sets (its queues, hooks, owned objects).
void display_options_apply(const DisplayOptions& o, DisplayRecord* d);

// Windowed, no desktop, no screen size, the default backfill.
void display_mode_defaults(DisplayModeOptions* mode);
// No backfill: colours -1, position -100000 (unset), LoadBrush value -1.
void backfill_defaults(BackfillOptions* backfill);
// "windowed", "fullscreen", ... for a mode number; "(not found)" otherwise.
const char* display_mode_name(int mode);
// "color", "gradient", "texture", "picture"; "(not found)" otherwise.
const char* backfill_type_name(int type);

// The display options of the table at index into o: regions, style flags,
// position, scaling, orientation, menu, monitor, picture, size and fill,
// then the title and what follows from them. d is the display they are for
// (the picture rules ask which displays show a picture and whether d made
// its own); creating: for a new record (the "bgpic" rule and the monitor's
// recentring differ). Raises on a field of the wrong type; returns the
// first rule's failure.
ErrorCode display_read_attributes(VmState* vm, int index, const DisplayRecord* d, int creating, DisplayOptions* o);
// "mode", "scrwidth", "scrheight", "scrdepth", "desktop", then the backfill
// (reset first, then read from the "backfill" table).
ErrorCode display_mode_options_read(VmState* vm, int index, DisplayRecord* d);
// The "backfill" table alone (reset first).
ErrorCode display_backfill_options_read(VmState* vm, int index, BackfillOptions* backfill);
// "monitor" of CreateDisplay and OpenDisplay: 1-based, above 1 only for
// applets of version 6.0 or newer; *present tells whether it was given.
ErrorCode display_read_monitor(VmState* vm, int index, int* monitor, int* present);
