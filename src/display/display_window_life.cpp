/*
 * Takes a display's window from closed to open and back and keeps the record in step with it.
 * Opening learns the frame sizes first, because the position counts the frame in, and marks the
 * record open only once the window exists. Closing deals with brushes and double buffer first,
 * then the window, then video mode and backfill, and the record last. A window that opens again
 * carries its hardware brushes across through the client's save and restore calls.
 */
#include "display/display_window_life.h"

#include <cstdio>

#include "core/error/error.h"
#include "display/adapter_double_buffer.h"
#include "display/display_adapter_ops.h"
#include "display/display_backfill.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_mode_switch.h"
#include "display/display_placement.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/pointers.h"
#include "display/special_position.h"
#include "platform/clock.h"

namespace {

// x or y of a window on its monitor: special positions against the outer
// size within the monitor, then the monitor's origin when it applies.
int place_on_monitor(int value, int outer, int extent, int origin, bool add_origin)
{
  int r = resolve_special_position(value, outer, extent, 0, 0);
  return add_origin ? r + origin : r;
}

void place_window(DisplayRecord* d, const MonitorRect& m)
{
  // On monitor 0 the origin is added every time; on the others only to a coordinate still flagged
  // relative. With a monitor origin of 1920, a relative x of 100 becomes 2020, and the cleared
  // flag keeps the next opening from adding 1920 again.
  bool add_x = true, add_y = true;
  if (d->monitor > 0) {
    add_x = d->x_relative != 0;
    add_y = d->y_relative != 0;
  }
  d->x_relative = d->y_relative = 0;
  d->ev.window_x = place_on_monitor(d->ev.window_x, d->ev.width + d->border_width, m.width, m.x, add_x);
  d->ev.window_y = place_on_monitor(d->ev.window_y, d->ev.height + d->border_height, m.height, m.y, add_y);
}

bool pointer_hidden(const DisplayRecord* d)
{
  const bool full = d->full_screen || d->fullscreen_scaled || d->fake_fullscreen;
  return ((d->style & DSTYLE_HIDEPOINTER) && full) || d->script_hid_pointer;
}

}  // namespace

// For a 640 x 480 display the defaults are a drag bar at 0,0 of 640 x 15 and a size handle at
// 630,470. A display narrower than 10 pixels gives the handle a negative x, which is why clamping
// comes last.
void display_default_regions(DisplayRecord* d)
{
  const int w = d->ev.width, h = d->ev.height;
  if (!d->drag_given) {
    d->drag_regions[0] = DisplayRegion{DISPLAY_REGION_BOX, 0, 0, w, 15};
    d->drag_count = 1;
  }
  if (!d->size_given) {
    d->size_regions[0] = DisplayRegion{DISPLAY_REGION_BOX, w - 10, h - 10, 10, 10};
    d->size_count = 1;
  }
  display_clamp_regions(w, h, d->drag_regions, d->drag_count);
  display_clamp_regions(w, h, d->size_regions, d->size_count);
}

ErrorCode display_create_window(VmState* vm, DisplayRecord* d, int activate, int realize)
{
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  BgPicRecord* p = d->output.bgpic;
  // Must come before the border query and the width check, since both depend on whether the window
  // has a frame.
  if (p && p->cur_alpha) d->style |= DSTYLE_BORDERLESS;
  display_border_sizes(d);
  place_window(d, m);
  display_default_regions(d);
  if (display_scaled(d)) display_scale_regions(d);
  if (!(d->style & DSTYLE_BORDERLESS) && !display_window_wide_enough(d)) {
    char size[64];
    std::snprintf(size, sizeof size, "%dx%d", d->ev.width, d->ev.height);
    set_error_arg_string(size);
    return ERR_DISPLAYSIZE;
  }
  // Planes scaled to the display win over the picture's own, so that the shape fits the scaled
  // window.
  const BitmapHandle* mask = d->mask_scaled ? d->mask_scaled : p ? p->cur_mask : nullptr;
  const BitmapHandle* alpha = d->alpha_scaled ? d->alpha_scaled : p ? p->cur_alpha : nullptr;
  if (ErrorCode code = display_window_open(vm, d, activate, mask, alpha)) {
    display_window_close(d);
    return code;
  }
  const DisplayClient& c = display_client();
  if (c.videos_resume) c.videos_resume(d);
  // An adapter's window is its own: the window layer shapes none.
  d->translucent = alpha != nullptr && !display_adapter_active();
  // Counterpart of the save that display_close_window makes under DCLOSE_REOPENS.
  if (realize && c.hardware_brushes_restore) {
    if (ErrorCode code = c.hardware_brushes_restore(d)) return code;
  }
  // The adapter's double buffer went with the old window (only a window
  // opening again finds one: it begins on open windows, which CloseDisplay
  // then refuses to close).
  if (adapter_double_buffers(d->output)) {
    if (ErrorCode code = adapter_begin_double_buffer(d)) return code;
  }
  d->ev.window_state = DISPSTATE_OPEN;
  d->ev.window_open = d->ev.shown = 1;
  d->ev.active = activate != 0;
  if (d->ev.handlers[HS_ONDROPFILE].function != -1) display_accept_drops(d, 1);
  if (d->ev.handlers[HS_CLIPBOARDCHANGE].function != -1) display_set_clipboard_watch(d, 1);
  if (pointer_hidden(d))
    display_set_pointer_visible(d, 0);
  else if (d->pointer)
    display_set_pointer(d, d->pointer->handle, d->pointer->kind);
  else
    display_set_pointer_visible(d, 1);
  ErrorCode code = display_refresh(vm, d, DREFRESH_AFTER_OPEN);
  // Stamped whatever the refresh returned; its error is passed on afterwards.
  current_time_sec_usec(&d->opened_time);
  return code;
}

ErrorCode display_close_window(VmState* vm, DisplayRecord* d, DisplayRecord* old, int flags)
{
  // All changes below go to r, so with old given the record d stays untouched.
  DisplayRecord* r = old ? old : d;
  const DisplayClient& c = display_client();
  if (flags & DCLOSE_REOPENS) {
    if (c.hardware_brushes_save) {
      // Saving comes while the window still exists; if it fails, nothing has been closed yet.
      if (ErrorCode code = c.hardware_brushes_save(r)) return code;
    }
  } else if (c.hardware_brushes_free) {
    c.hardware_brushes_free(vm, r);
  }
  // The adapter's double buffer ends before its window, which it keeps open while double-buffering.
  if (adapter_double_buffers(r->output)) adapter_end_double_buffer(r);
  if (display_adapter_active()) {
    // An adapter may refuse to close; the record then still says open. Without an adapter the
    // result is not looked at.
    if (ErrorCode code = display_window_close(r)) return code;
  } else {
    if (c.videos_suspend) c.videos_suspend(r);
    display_window_close(r);
  }
  ErrorCode code = ERR_NONE;
  if (!display_adapter_active() && r->full_screen && !r->is_backfill && !(flags & DCLOSE_KEEP_MODE)) {
    // The backfill carried the mode: with it the monitor gets its mode back.
    code = display_free_backfill_objects(vm, r);
    // restore_monitor counts from 1 so that 0 can mean unset: a value of 2 restores monitor index
    // 1.
    const int monitor = r->restore_monitor ? r->restore_monitor - 1 : r->monitor;
    display_screen_mode_restore(monitor);
  } else if (flags & DCLOSE_FREE_BACKFILL) {
    code = display_free_backfill_objects(vm, r);
  }
  display_save_placement(vm, r);
  display_reset_input(r);
  r->ev.window_state = DISPSTATE_CLOSED;
  r->ev.window_open = r->ev.shown = 0;
  r->ev.active = 0;
  // Cleared only now because the mode restore above tests full_screen. An error from freeing the
  // backfill is held in code until the record is fully closed.
  display_set_full_screen(r, 0);
  return code;
}

// The origin is added without looking at the relative flags, so pass only coordinates still
// relative to the monitor. With an origin of 1920, an x of 100 becomes 2020; a second call would
// make it 3940.
ErrorCode display_place_on_monitor(DisplayRecord* d, bool x, bool y)
{
  if (!x && !y) return ERR_NONE;
  MonitorRect m{};
  if (ErrorCode code = display_monitor_rect(d, &m)) return code;
  if (!d->borders_known) display_border_sizes(d);
  if (x) {
    d->ev.window_x = place_on_monitor(d->ev.window_x, d->ev.width + d->border_width, m.width, m.x, true);
    d->x_relative = 0;
  }
  if (y) {
    d->ev.window_y = place_on_monitor(d->ev.window_y, d->ev.height + d->border_height, m.height, m.y, true);
    d->y_relative = 0;
  }
  return ERR_NONE;
}

// Regions are rebuilt from ev.width and ev.height, so the new size must be in the record before
// the call. They are handed over last, when the window already has its new size.
void display_resize_window(DisplayRecord* d, int keep_geometry)
{
  display_default_regions(d);
  if (display_scaled(d)) display_scale_regions(d);
  if (!keep_geometry) display_move_size_window(d);
  display_copy_regions(d);
}
