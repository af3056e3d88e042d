// The display record: one per display (ObjectType DISPLAY 21), the window
// it stands for and everything the display floor keeps of it.
//
// Each value has one home. What the event system reads and writes of a
// display (handler slots, key and button states, the pointer, activation,
// the window state, the window position and inner size, the scale factors)
// lives in the embedded EventDisplay `ev`; the drawing output (the output
// device, the display's own background picture and the one drawing goes to,
// the layers flag, double buffering, text cursor and margins, the selection
// proxies and what a selection saves) lives in the embedded OutputState
// `output`. The rest is here, in the order of the design's table:
//
//   x, y           ev.window_x, ev.window_y (special positions until resolved)
//   width, height  ev.width, ev.height
//   window_state   ev.window_state (DISPSTATE_*)
//   active         ev.active
//   scale_x, _y    ev.scale_x, ev.scale_y
//   orientation    ev.orientation
//   handlers, mouse_*, pointer_moved(_time), key_states, raw_key_states: ev
//   layers_on, output, bgpic, dbuf_*, select_bgpic, cursor/margins,
//   output_saved and the saved_* of a selection: output
//   window         ev.window (the DisplayWindow; NULL for the pseudo display)
//   pointer_hidden (of the pointer commands) script_hid_pointer
//
// The window layer reads the display through `spec` (platform/window.h),
// which the window column fills from the record before every window
// operation, under the display-state lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/events/event_display.h"
#include "core/objects/object_registry.h"
#include "base/time_value.h"
#include "display/display_regions.h"
#include "display/flags.h"
#include "display/records.h"
#include "platform/window.h"

struct DisplayHook;
struct FrameQueueEntry;
struct PointerRecord;
struct MenuRecord;

// The backfill behind a full-screen display.
struct BackfillOptions {
  int32_t type;          // BACKFILL_*
  uint32_t color;        // "color" and "startcolor"; 0xFFFFFFFF (-1) unset
  uint32_t end_color;    // -1 unset
  int32_t x, y;          // picture position, -100000 unset
  int32_t brush;         // brush id for texture or picture
  int32_t scale_picture;
  int32_t load_brush_arg;  // handed on to LoadBrush, -1 by default
  char brush_file[1024];
  int32_t hide_title_bar;
  int32_t smooth_scale;
};

struct DisplayModeOptions {
  int32_t mode;  // DISPMODE_*
  int32_t scr_width, scr_height, scr_depth;  // 0: choose
  int32_t desktop;
  BackfillOptions backfill;
};

struct DisplayRecord {
  ObjectHeader header;  // OBJ_DISPLAY; header.next links the display list
  EventDisplay ev;
  OutputState output;
  int32_t owns_bgpic;    // the display made its picture; it goes with the display
  int32_t refresh_held;  // between BeginRefresh and EndRefresh
  int32_t is_backfill;
  int32_t is_resource_monitor;
  FillStyle fill;  // of a picture the display made itself
  uint32_t style;  // DSTYLE_*
  char title[256];
  int32_t border_left, border_top, border_width, border_height;
  DisplayRegion drag_regions[DISPLAY_REGION_MAX];
  DisplayRegion drag_regions_scaled[DISPLAY_REGION_MAX];
  DisplayRegion size_regions[DISPLAY_REGION_MAX];
  DisplayRegion size_regions_scaled[DISPLAY_REGION_MAX];
  int32_t drag_count, size_count;
  int32_t drag_given, size_given;
  BitmapHandle* base_buffer;  // the picture as displayed, without layers and sprites
  BitmapHandle* work_buffer;  // what the window shows, composed
  int32_t autoscale, layerscale;
  int32_t letterbox_left, letterbox_top, letterbox_right, letterbox_bottom;
  int32_t scale_width, scale_height;  // window size of a scaled display, 0 unscaled
  int32_t smooth_scale;
  TimeValue opened_time;
  int32_t tabs[32];
  int32_t tab_count;
  PointerRecord* pointer;  // none: the standard pointer
  int32_t script_hid_pointer;
  BitmapHandle* mask_scaled;
  BitmapHandle* alpha_scaled;
  DisplayHook* hooks;
  DisplayHook* hook_only;
  int32_t last_pointer_x, last_pointer_y;
  uint32_t last_qualifiers;
  std::mutex* frame_queue_lock;   // guards frame_queue
  FrameQueueEntry* frame_queue;   // video frames waiting to be drawn (display_frame_queue.h)
  int32_t dpi_x, dpi_y;
  int32_t full_screen, fullscreen_scaled, fake_fullscreen;
  int32_t monitor;          // 0-based
  int32_t restore_monitor;  // 1-based, 0: `monitor`
  int32_t saved_x, saved_y;
  uint32_t saved_style;
  int32_t saved_valid;
  MenuRecord* menu;
  DisplayModeOptions mode;
  int32_t x_relative, y_relative;  // x/y still relative to the monitor's origin
  int32_t translucent;
  int32_t borders_known;
  char* placement_data;  // the saved platform placement ("osdata"), mem_alloc
  int32_t placement_length;
  int32_t restore_width, restore_height;
  int32_t adapter_buffered_fx, adapter_full_refresh;
  ObjectRef backfill_display, backfill_bgpic, backfill_brush;
  DisplayRecord* backfill_owner;
  // Fields the rest of the display floor keeps per display:
  TimeValue last_frame_time;  // frame pacing: when the last frame wait ended (display_fps_limit_wait)
  int32_t requester_open;     // a requester command's dialog runs over it (no Alt+Enter switch)
  int32_t carries_mode;       // its window holds the monitor's full-screen mode (WindowSpec)
  // What the window layer reads (and the few fields it writes back).
  WindowSpec spec;
};

inline int display_x(const DisplayRecord* d) { return d->ev.window_x; }
inline int display_y(const DisplayRecord* d) { return d->ev.window_y; }
inline int display_width(const DisplayRecord* d) { return d->ev.width; }
inline int display_height(const DisplayRecord* d) { return d->ev.height; }
inline int display_state(const DisplayRecord* d) { return d->ev.window_state; }
inline BgPicRecord* display_bgpic(const DisplayRecord* d) { return d->output.bgpic; }
// A display is scaled when a scale mode is on and both scale sizes are set.
inline bool display_scaled(const DisplayRecord* d)
{
  return (d->autoscale || d->layerscale) && d->scale_width && d->scale_height;
}
