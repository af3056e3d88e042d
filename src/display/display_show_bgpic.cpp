#include "display/display_show_bgpic.h"

#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_window_life.h"
#include "display/special_position.h"

namespace {

bool shaped(const BgPicRecord* p) { return p && (p->cur_mask || p->cur_alpha); }

// An unset coordinate keeps the old one while the extent stays, else centres.
int position(int value, int old, bool extent_kept)
{
  if (value != DISPLAY_POSITION_UNSET) return value;
  return extent_kept ? old : special_position::CENTER;
}

// What ends with the old picture: videos, double buffering, a selection,
// the new picture's old sprites, the scaled shape planes.
ErrorCode end_old_output(VmState* vm, DisplayRecord* d, BgPicRecord* p)
{
  const DisplayClient& c = display_client();
  if (c.videos_stop) c.videos_stop(vm, d);
  OutputState& o = d->output;
  if ((o.dbuf_active || o.dbuf_suspended) && c.dbuf_end) {
    if (ErrorCode code = c.dbuf_end(vm, d)) return code;
  }
  if (o.device.kind != OBJ_DISPLAY && !o.dbuf_active && c.end_select) {
    if (ErrorCode code = c.end_select(vm, d)) return code;
  }
  if (c.sprites_clear) c.sprites_clear(vm, p);
  plane_free(d->mask_scaled);
  plane_free(d->alpha_scaled);
  d->mask_scaled = d->alpha_scaled = nullptr;
  return ERR_NONE;
}

// The window after the picture changed: a shaped window opens again (its
// shape is the picture's); any other moves and resizes when needed. A
// changed coordinate is the script's, on the display's monitor.
ErrorCode follow_with_window(VmState* vm, DisplayRecord* d, bool reopen, bool resized, int old_x, int old_y)
{
  const bool x_changed = d->ev.window_x != old_x, y_changed = d->ev.window_y != old_y;
  if (x_changed) d->x_relative = 1;
  if (y_changed) d->y_relative = 1;
  if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_NONE;
  if (reopen) {
    if (ErrorCode code = display_close_window(vm, d, nullptr, DCLOSE_REOPENS | DCLOSE_KEEP_MODE)) return code;
    return display_create_window(vm, d, d->ev.active, 1);
  }
  if (x_changed || y_changed) {
    if (ErrorCode code = display_place_on_monitor(d, x_changed, y_changed)) return code;
    d->x_relative = d->y_relative = 0;
  }
  if (resized) {
    display_default_regions(d);
    display_move_size_window(d);
    display_copy_regions(d);
  } else if (x_changed || y_changed) {
    display_move_window(d);
  }
  return display_refresh(vm, d, 0);
}

}  // namespace

ErrorCode display_show_bgpic(VmState* vm, DisplayRecord* d, BgPicRecord* p, int x, int y)
{
  for (DisplayRecord* other = display_first(); other; other = display_next(other))
    if (other != d && other->output.bgpic == p) return ERR_MULTIBGPIC;
  const DisplayClient& c = display_client();
  BgPicRecord* old = d->output.bgpic;
  const int old_x = d->ev.window_x, old_y = d->ev.window_y;
  const int old_w = d->ev.width, old_h = d->ev.height;
  const bool was_shaped = shaped(old);
  if (p != old) {
    if (ErrorCode code = end_old_output(vm, d, p)) return code;
    OutputState& o = d->output;
    if (old && c.bgpic_drop_display_scale) c.bgpic_drop_display_scale(old);
    o.bgpic = o.current_bgpic = p;
    d->owns_bgpic = 0;
    d->ev.bgpic = &p->buttons;
    o.cursor_x = o.cursor_y = o.margin_left = 0;
    o.margin_right = p->width - 1;
    // A scaled display keeps its window size; any other takes the picture's.
    if (!display_scaled(d)) {
      d->ev.width = p->width;
      d->ev.height = p->height;
    }
    if (c.bgpic_apply_display_scale) {
      if (ErrorCode code = c.bgpic_apply_display_scale(vm, d, p, &d->mask_scaled, &d->alpha_scaled)) return code;
    }
    if (c.buffers_alloc) {
      if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
    }
  }
  const bool resized = d->ev.width != old_w || d->ev.height != old_h;
  d->ev.window_x = position(x, old_x, d->ev.width == old_w);
  d->ev.window_y = position(y, old_y, d->ev.height == old_h);
  const bool reopen = p != old && (was_shaped || shaped(p));
  ErrorCode code = follow_with_window(vm, d, reopen, resized, old_x, old_y);
  if (p != old && c.bgpic_free_orphans) c.bgpic_free_orphans(vm);
  return code;
}
