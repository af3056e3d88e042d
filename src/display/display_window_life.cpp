#include "display/display_window_life.h"

#include <cstdio>

#include "core/error/error.h"
#include "core/events/event_queue.h"
#include "core/objects/invoke_script.h"
#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_placement.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_startup.h"
#include "display/pointers.h"
#include "display/special_position.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "platform/clock.h"
#include "platform/screen.h"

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

ErrorCode free_object(VmState* vm, const char* command, ObjectRef* ref)
{
  if (!ref->id && !ref->handle) return ERR_NONE;
  ObjectRef r = *ref;
  *ref = ObjectRef{0, nullptr};
  return invoke_script_function(vm, command, 0, 1, INVOKE_OBJECT_REF, &r);
}

}  // namespace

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
  const BitmapHandle* mask = d->mask_scaled ? d->mask_scaled : p ? p->cur_mask : nullptr;
  const BitmapHandle* alpha = d->alpha_scaled ? d->alpha_scaled : p ? p->cur_alpha : nullptr;
  if (ErrorCode code = display_window_open(d, activate, mask, alpha)) {
    display_window_close(d);
    return code;
  }
  const DisplayClient& c = display_client();
  if (c.videos_resume) c.videos_resume(d);
  d->translucent = alpha != nullptr;
  if (realize && c.hardware_brushes_restore) {
    if (ErrorCode code = c.hardware_brushes_restore(d)) return code;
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
  current_time_sec_usec(&d->opened_time);
  return code;
}

ErrorCode display_open_window(VmState* vm, DisplayRecord* d, int flags)
{
  if (d->mode.desktop) {
    if (d->autoscale || d->layerscale) return ERR_DDAUTOSCALE;
    d->mode.mode = DISPMODE_WINDOWED;
    d->style = DSTYLE_DESKTOP | (d->style & (DSTYLE_DISABLEBLANKER | DSTYLE_USEQUARTZ));
  }
  if (flags & DOPEN_PICK_MONITOR) {
    std::vector<MonitorRect> monitors = display_monitor_list(d);
    MonitorRect window{d->ev.window_x, d->ev.window_y, d->ev.width, d->ev.height};
    d->monitor = monitor_last_intersecting(monitors.data(), monitors.size(), window);
  }
  // Windowed: the monitor keeps (or gets back) its desktop mode.
  if (d->ev.window) {
    display_spec_update(d);
    restore_display_mode(d->ev.window);
  }
  d->full_screen = 0;
  ErrorCode code = ERR_NONE;
  if (flags & DOPEN_REALIZE) code = startup_realize_objects(vm, d);
  if (code) return code;
  if (flags & DOPEN_SWITCH) d->ev.active = 1;
  if (!display_scaled(d) && d->restore_width > 0 && d->restore_height > 0 &&
      (d->restore_width != d->ev.width || d->restore_height != d->ev.height)) {
    if ((code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, d->restore_width, d->restore_height, 0)))
      return code;
    event_post(&d->ev, RAW_SIZE, 0, 0, 0, nullptr);
  }
  return display_create_window(vm, d, d->ev.active, 0);
}

ErrorCode display_close_window(VmState* vm, DisplayRecord* d, DisplayRecord* old, int flags)
{
  DisplayRecord* r = old ? old : d;
  const DisplayClient& c = display_client();
  if (flags & DCLOSE_REOPENS) {
    if (c.hardware_brushes_save) {
      if (ErrorCode code = c.hardware_brushes_save(r)) return code;
    }
  } else if (c.hardware_brushes_free) {
    c.hardware_brushes_free(vm, r);
  }
  if (c.videos_suspend) c.videos_suspend(r);
  display_window_close(r);
  ErrorCode code = ERR_NONE;
  if (flags & DCLOSE_FREE_BACKFILL) code = display_free_backfill_objects(vm, r);
  display_save_placement(vm, r);
  display_reset_input(r);
  r->ev.window_state = DISPSTATE_CLOSED;
  r->ev.window_open = r->ev.shown = 0;
  r->ev.active = 0;
  r->full_screen = 0;
  return code;
}

ErrorCode display_free_backfill_objects(VmState* vm, DisplayRecord* d)
{
  ErrorCode code = free_object(vm, "freedisplay", &d->backfill_display);
  ErrorCode c2 = free_object(vm, "freebgpic", &d->backfill_bgpic);
  ErrorCode c3 = free_object(vm, "freebrush", &d->backfill_brush);
  return code ? code : c2 ? c2 : c3;
}

namespace {

// The unscaled path (and a new picture size): the display and its picture
// take w x h, the back buffers follow, the text cursor goes home.
ErrorCode apply_picture_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h)
{
  const DisplayClient& c = display_client();
  BgPicRecord* p = d->output.bgpic;
  if (p && (p->cur_width != w || p->cur_height != h) && c.bgpic_resize) {
    if (ErrorCode code = c.bgpic_resize(vm, d, w, h)) return code;
  }
  d->ev.width = w;
  d->ev.height = h;
  if (x != KEEPPOSITION) d->ev.window_x = x;
  if (y != KEEPPOSITION) d->ev.window_y = y;
  if (c.buffers_alloc) {
    if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
  }
  // The text cursor goes home (in what a Select* output saved, while one is active).
  OutputState& o = d->output;
  const int right = (p ? p->width : w) - 1;
  if (o.saved.saved) {
    o.saved.cursor_x = o.saved.cursor_y = o.saved.margin_left = 0;
    o.saved.margin_right = right;
  } else {
    o.cursor_x = o.cursor_y = o.margin_left = 0;
    o.margin_right = right;
  }
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_NONE;
  display_default_regions(d);
  display_move_size_window(d);
  display_copy_regions(d);
  return display_refresh(vm, d, 0);
}

// The picture's mask and alpha plane at the scale size, for the window's
// shape; none when the scale is 1.
ErrorCode scale_shape_planes(DisplayRecord* d, const BgPicRecord* p)
{
  plane_free(d->mask_scaled);
  plane_free(d->alpha_scaled);
  d->mask_scaled = d->alpha_scaled = nullptr;
  if (!p || (!p->cur_mask && !p->cur_alpha) || (d->ev.scale_x == 1.0 && d->ev.scale_y == 1.0)) return ERR_NONE;
  BitmapHandle *colour = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code = bitmap_resize(p->cur_bitmap, p->cur_mask, p->cur_alpha, 0, 0, nullptr, p->cur_width,
                                 p->cur_height, d->scale_width, d->scale_height, d->smooth_scale, 0, &colour, &mask,
                                 &alpha);
  bitmap_free(colour);
  d->mask_scaled = mask;
  d->alpha_scaled = alpha;
  return code;
}

// A scaled display's window takes w x h: the picture keeps its size, the bars
// and the scale size follow, the back buffers are made again and the whole
// picture is shown stretched.
ErrorCode apply_window_size(VmState* vm, DisplayRecord* d, int w, int h, int flags)
{
  const DisplayClient& c = display_client();
  BgPicRecord* p = d->output.bgpic;
  d->ev.width = w;
  d->ev.height = h;
  display_letterbox(d, p, w, h);
  const int pw = p && p->cur_width > 0 ? p->cur_width : w, ph = p && p->cur_height > 0 ? p->cur_height : h;
  d->ev.scale_x = static_cast<double>(d->scale_width) / pw;
  d->ev.scale_y = static_cast<double>(d->scale_height) / ph;
  d->ev.auto_scale = d->autoscale;
  d->ev.layer_scale = d->layerscale;
  display_default_regions(d);
  display_scale_regions(d);
  if (d->autoscale) {
    if (ErrorCode code = scale_shape_planes(d, p)) return code;
  }
  const bool shaped = p && (p->cur_mask || p->cur_alpha);
  const bool keep_window = flags & DAPPLY_KEEP_WINDOW;
  if (!shaped && !keep_window && d->ev.window_state != DISPSTATE_CLOSED) {
    display_move_size_window(d);
    display_copy_regions(d);
  }
  if (c.buffers_alloc) {
    if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
  }
  if (d->autoscale && p && c.compose_rect) {
    if (ErrorCode code = c.compose_rect(vm, d, 0, 0, p->cur_width, p->cur_height, 0)) return code;
  }
  if (keep_window || d->ev.window_state == DISPSTATE_CLOSED) return ERR_NONE;
  if (shaped) {
    // The shape changed with the size: the window opens again.
    if (ErrorCode code = display_close_window(vm, d, nullptr, DCLOSE_REOPENS | DCLOSE_KEEP_MODE)) return code;
    return display_create_window(vm, d, d->ev.active, 1);
  }
  if (c.videos_rescale) c.videos_rescale(vm, d);
  return display_refresh(vm, d, 0);
}

}  // namespace

ErrorCode display_apply_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h, int flags)
{
  if (w <= 0 || h <= 0) return ERR_WRONGUSAGE;
  if (display_scaled(d) && !(flags & DAPPLY_PICTURE_SIZE)) return apply_window_size(vm, d, w, h, flags);
  return apply_picture_size(vm, d, x, y, w, h);
}
