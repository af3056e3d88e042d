#include "display/display_set_attributes.h"

#include <cstring>

#include "core/args/command_args.h"
#include "display/display_adapter_ops.h"
#include "display/display_apply_size.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_options.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_show_bgpic.h"
#include "display/display_window_life.h"
#include "display/special_position.h"
#include "pixel/formats/image_memory.h"

namespace {

// A changed bit the window system takes only when the window opens.
constexpr uint32_t kReopenBits = DSTYLE_BORDERLESS | DSTYLE_SIZEABLE | DSTYLE_FIXED | DSTYLE_NOHIDE |
                                 DSTYLE_USEQUARTZ | DSTYLE_NOCLOSE | DSTYLE_KEEPPROPORTIONS | DSTYLE_FITSCALE |
                                 DSTYLE_KEEPSCREENON | DSTYLE_HIDEFROMTASKBAR | DSTYLE_HIDEOPTIONSMENU |
                                 DSTYLE_NOHARDWARESCALE | DSTYLE_MAXIMIZED;

bool scaled(const DisplayOptions& o) { return (o.autoscale || o.layerscale) && o.scale_width && o.scale_height; }
bool shaped(const BgPicRecord* p) { return p && (p->cur_mask || p->cur_alpha); }

bool regions_differ(const DisplayOptions& a, const DisplayRecord* d)
{
  return a.drag_count != d->drag_count || a.size_count != d->size_count ||
         std::memcmp(a.drag_regions, d->drag_regions, sizeof a.drag_regions) != 0 ||
         std::memcmp(a.size_regions, d->size_regions, sizeof a.size_regions) != 0;
}

bool fill_differs(const FillStyle& a, const FillStyle& b)
{
  return a.fill_type != b.fill_type || a.form_flags != b.form_flags || !object_ref_equal(a.texture, b.texture) ||
         a.tail.backfill.texture_x != b.tail.backfill.texture_x ||
         a.tail.backfill.texture_y != b.tail.backfill.texture_y ||
         (a.fill_type == FILLGRADIENT && std::memcmp(&a.gradient, &b.gradient, sizeof a.gradient) != 0);
}

// A picture the display filled itself is made again from its new fill (a
// cached texture of another brush goes) and shown from the base buffer.
ErrorCode refill(VmState* vm, DisplayRecord* d)
{
  BgPicRecord* p = d->output.bgpic;
  const DisplayClient& c = display_client();
  if (!p || !d->owns_bgpic || !c.bgpic_resize) return ERR_NONE;
  FillStyle& f = p->fill;
  if (!object_ref_equal(f.texture, d->fill.texture)) {
    bitmap_free(f.tail.backfill.texture_cache);
    f.tail.backfill.texture_cache = nullptr;
  }
  f.fill_type = d->fill.fill_type;
  f.form_flags = d->fill.form_flags;
  f.gradient = d->fill.gradient;
  f.texture = d->fill.texture;
  f.tail.backfill.texture_x = d->fill.tail.backfill.texture_x;
  f.tail.backfill.texture_y = d->fill.tail.backfill.texture_y;
  if (ErrorCode code = c.bgpic_resize(vm, d, p->width, p->height, d->smooth_scale)) return code;
  return c.buffers_alloc ? c.buffers_alloc(vm, d) : ERR_NONE;
}

// The options of the table over the display's values: its picture's size
// for the size, no picture, the position unset. A scaled display the
// options leave unscaled first returns to its picture size and is read
// again. *scale_change: a scale size to take.
ErrorCode read_options(VmState* vm, DisplayRecord* d, int index, const DisplayOptions& old, DisplayOptions* o,
                       bool* scale_change)
{
  const BgPicRecord* p = d->output.bgpic;
  for (int pass = 0;; pass++) {
    display_options_of(d, o);
    o->width = p->width;
    o->height = p->height;
    o->x = o->y = DISPLAY_POSITION_UNSET;
    if (ErrorCode code = display_read_attributes(vm, index, d, 0, o)) return code;
    const bool scale_mode = o->autoscale || o->layerscale;
    if (pass == 0 && display_scaled(d) && !scale_mode) {
      if (ErrorCode code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, p->width, p->height,
                                              d->smooth_scale, DAPPLY_KEEP_WINDOW | DAPPLY_RESCALE))
        return code;
      continue;
    }
    if (!scale_mode) {
      o->scale_width = o->scale_height = 0;
      o->letterbox_left = o->letterbox_top = o->letterbox_right = o->letterbox_bottom = 0;
    }
    if (pass == 0) {
      *scale_change = scaled(*o) && (o->scale_width != d->scale_width || o->scale_height != d->scale_height);
    } else if (scale_mode) {
      if (!o->scale_width_given) o->scale_width = old.scale_width;
      if (!o->scale_height_given) o->scale_height = old.scale_height;
      *scale_change = scaled(*o);
    }
    return ERR_NONE;
  }
}

// The open window follows what changed since old: a property the window
// system takes only at opening opens the window again; else it moves,
// sizes, retitles, takes its regions and its menu strip, and is redrawn
// unless no_refresh. Coordinates that changed are resolved on the monitor.
ErrorCode follow_changes(VmState* vm, DisplayRecord* d, const DisplayOptions& old, const BgPicRecord* old_picture,
                         int old_border_left, int old_border_top, bool no_refresh)
{
  bool x_changed = d->ev.window_x != old.x, y_changed = d->ev.window_y != old.y;
  const bool size_changed = d->ev.width != old.width || d->ev.height != old.height;
  if (d->ev.window_state == DISPSTATE_CLOSED) {
    if (d->monitor > 0) {
      if (x_changed) d->x_relative = 1;
      if (y_changed) d->y_relative = 1;
    }
    return ERR_NONE;
  }
  const uint32_t toggled = d->style ^ old.style;
  if ((toggled & DSTYLE_BORDERLESS) && !x_changed && !y_changed) {
    // The inner area stays where it is.
    if (d->style & DSTYLE_BORDERLESS) {
      d->ev.window_x += old_border_left;
      d->ev.window_y += old_border_top;
    } else {
      d->ev.window_x -= d->border_left;
      d->ev.window_y -= d->border_top;
    }
  }
  const BgPicRecord* p = d->output.bgpic;
  if ((toggled & kReopenBits) || ((shaped(old_picture) || shaped(p)) && (p != old_picture || size_changed))) {
    const int full = d->full_screen;
    if (ErrorCode code = display_close_window(vm, d, nullptr, DCLOSE_REOPENS | DCLOSE_KEEP_MODE)) return code;
    d->full_screen = full;
    return display_create_window(vm, d, d->ev.active, 1);
  }
  if (!d->drag_given || !d->size_given) display_default_regions(d);
  if (ErrorCode code = display_place_on_monitor(d, x_changed, y_changed)) return code;
  if (size_changed) {
    display_resize_window(d, 0);
  } else {
    if (x_changed || y_changed) display_move_window(d);
    if (regions_differ(old, d)) display_resize_window(d, 1);
  }
  if (std::strcmp(d->title, old.title) != 0) display_set_title(d);
  ErrorCode code = no_refresh ? ERR_NONE : display_refresh(vm, d, 0);
  if (!code && d->menu != old.menu && !d->full_screen && !display_adapter_active()) code = display_set_menu_strip(d);
  d->x_relative = d->y_relative = 0;
  return code;
}

}  // namespace

ErrorCode display_set_attributes(VmState* vm, DisplayRecord* d, int index)
{
  d->saved_valid = 0;
  BgPicRecord* picture = d->output.bgpic;
  if (!picture) return ERR_FINDBGPIC;
  DisplayOptions old;
  display_options_of(d, &old);
  const int old_border_left = d->border_left, old_border_top = d->border_top;
  DisplayOptions o;
  bool scale_change = false;
  if (ErrorCode code = read_options(vm, d, index, old, &o, &scale_change)) return code;
  const bool new_picture = o.bgpic && o.bgpic != picture;
  const bool size_change = !o.bgpic && (o.width != picture->width || o.height != picture->height);
  // A size past the bitmap ceiling changes nothing.
  if ((size_change && !image_argb_fits(o.width, o.height)) ||
      (scale_change && !image_argb_fits(o.scale_width, o.scale_height)))
    return ERR_BITMAP;
  const int x = o.x, y = o.y;
  // The values reach the record; the position waits for the new size.
  o.x = d->ev.window_x;
  o.y = d->ev.window_y;
  display_options_apply(o, d);
  if ((d->style ^ old.style) & DSTYLE_BORDERLESS) display_border_sizes(d);
  if (d->layerscale) d->output.layers_on = 1;
  ErrorCode code = ERR_NONE;
  if (new_picture) {
    code = display_show_bgpic(vm, d, o.bgpic, x, y);
    // The window took the picture's geometry already.
    old.x = d->ev.window_x;
    old.y = d->ev.window_y;
    old.width = d->ev.width;
    old.height = d->ev.height;
    picture = d->output.bgpic;
  } else {
    if (fill_differs(old.fill, d->fill)) code = refill(vm, d);
    if (!code && size_change) {
      code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, o.width, o.height, d->smooth_scale,
                                DAPPLY_PICTURE_SIZE | DAPPLY_KEEP_WINDOW | DAPPLY_RESCALE |
                                    (scale_change ? DAPPLY_IN_PLACE : 0));
    }
    if (!code && scale_change) {
      code = display_apply_size(vm, d, KEEPPOSITION, KEEPPOSITION, d->scale_width, d->scale_height,
                                d->smooth_scale, DAPPLY_KEEP_WINDOW | DAPPLY_RESCALE);
    }
  }
  if (code) return code;
  if (!new_picture) {
    // An unset coordinate stays while its extent does, else the display is centred.
    if (x != DISPLAY_POSITION_UNSET) d->ev.window_x = x;
    else if (d->ev.width != old.width) d->ev.window_x = special_position::CENTER;
    if (y != DISPLAY_POSITION_UNSET) d->ev.window_y = y;
    else if (d->ev.height != old.height) d->ev.window_y = special_position::CENTER;
  }
  return follow_changes(vm, d, old, picture, old_border_left, old_border_top, new_picture);
}

int cmd_set_display_attributes(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  arg_check_table(s, 1);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  return display_set_attributes(s, d, 1);
}
