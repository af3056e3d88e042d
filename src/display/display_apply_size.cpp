/*
 * Carries a new size through a display: the picture, the factors between window and picture, the
 * drawing buffers, the window and the videos. The script command turns its arguments into pixels
 * and calls display_apply_size, which wraps apply_size and runs the size hooks when the reported
 * size has changed. DAPPLY_PICTURE_SIZE decides whether the size is meant for the picture or the
 * window, and the scaling mode decides whether the picture is resized, rendered again or
 * stretched. The order matters: the factors come before the shape planes and buffers, and these
 * before the window is shown again. Client entries are optional, and a step whose entry is missing
 * is left out.
 */
#include "display/display_apply_size.h"

#include <cstdio>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_window_life.h"
#include "display/special_position.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/formats/image_memory.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// A picture with a mask or an alpha plane gives its window a shape; such a window is closed and
// opened again on a new size instead of being resized.
bool shaped(const BgPicRecord* p) { return p && (p->cur_mask || p->cur_alpha); }

// The factors between window and picture, as the event system reads them:
// the scale size over the picture's own size (a layer-scaled picture's
// current bitmaps are at the scale size already).
void set_factors(DisplayRecord* d, const BgPicRecord* p)
{
  const bool scaled = display_scaled(d);
  const int pw = p && p->width > 0 ? p->width : d->ev.width;
  const int ph = p && p->height > 0 ? p->height : d->ev.height;
  // A 320x200 picture at a scale size of 640x400 gives 2.0 on both axes. The cast keeps the
  // division from being cut to whole numbers.
  d->ev.scale_x = scaled ? static_cast<double>(d->scale_width) / pw : 1.0;
  d->ev.scale_y = scaled ? static_cast<double>(d->scale_height) / ph : 1.0;
  d->ev.auto_scale = d->autoscale;
  d->ev.layer_scale = d->layerscale;
}

// The text cursor goes home (in what a Select* output saved, while one is active).
void text_cursor_home(DisplayRecord* d)
{
  OutputState& o = d->output;
  // The right margin is the last column, not the width: 639 for a picture 640 wide.
  const int right = (o.bgpic ? o.bgpic->width : d->ev.width) - 1;
  if (o.saved.saved) {
    o.saved.cursor_x = o.saved.cursor_y = o.saved.margin_left = 0;
    o.saved.margin_right = right;
  } else {
    o.cursor_x = o.cursor_y = o.margin_left = 0;
    o.margin_right = right;
  }
}

// A new picture size places the window anew at x, y on the monitor;
// KEEPPOSITION keeps either.
ErrorCode place_resized(DisplayRecord* d, int x, int y)
{
  if (x != KEEPPOSITION) d->ev.window_x = x;
  if (y != KEEPPOSITION) d->ev.window_y = y;
  // The two flags tell which coordinates are new, so a kept one is not treated as a fresh request.
  return display_place_on_monitor(d, x != KEEPPOSITION, y != KEEPPOSITION);
}

// The picture's mask and alpha plane at the scale size, for the window's
// shape; none when the scale is 1.
ErrorCode scale_shape_planes(DisplayRecord* d, const BgPicRecord* p)
{
  // The old planes go first and the fields are cleared, so the early return below leaves no plane
  // of an earlier size behind.
  plane_free(d->mask_scaled);
  plane_free(d->alpha_scaled);
  d->mask_scaled = d->alpha_scaled = nullptr;
  // Reads the factors, so set_factors has to run before this function.
  if (!shaped(p) || (d->ev.scale_x == 1.0 && d->ev.scale_y == 1.0)) return ERR_NONE;
  BitmapHandle *colour = nullptr, *mask = nullptr, *alpha = nullptr;
  ErrorCode code = bitmap_resize(p->cur_bitmap, p->cur_mask, p->cur_alpha, 0, 0, nullptr, p->cur_width,
                                 p->cur_height, d->scale_width, d->scale_height, d->smooth_scale, 0, &colour, &mask,
                                 &alpha);
  // The colour bitmap is only a by-product of the resize; the display keeps the mask and alpha
  // planes alone.
  bitmap_free(colour);
  d->mask_scaled = mask;
  d->alpha_scaled = alpha;
  return code;
}

// The picture at a size of its own: rendered again with its layers on a
// layer-scaled display, stretched like an autoscaled one's until layers
// render.
ErrorCode picture_at(VmState* vm, DisplayRecord* d, int w, int h, int smooth, int flags, bool* rendered)
{
  // Sets *rendered only when the client renders the layers, so the caller has to start it at
  // false. Without a fitting client entry the picture stays as it is and the result is ERR_NONE.
  const DisplayClient& c = display_client();
  const BgPicRecord* p = d->output.bgpic;
  if (d->layerscale && c.layerscale_render) {
    *rendered = true;
    return c.layerscale_render(vm, d, w, h, flags);
  }
  if (p && (p->cur_width != w || p->cur_height != h) && c.bgpic_resize) return c.bgpic_resize(vm, d, w, h, smooth);
  return ERR_NONE;
}

// A layer-scaled display's picture takes a size of its own: its window
// keeps the scale size.
ErrorCode layer_picture_size(VmState* vm, DisplayRecord* d, int w, int h, int smooth, int flags)
{
  const DisplayClient& c = display_client();
  BgPicRecord* p = d->output.bgpic;
  // Compared with the picture's own size, since cur_width and cur_height may be at the scale size
  // on a layer-scaled display.
  if (!p || (p->width == w && p->height == h)) return ERR_NONE;
  bool rendered = false;
  if (ErrorCode code = picture_at(vm, d, w, h, smooth, flags, &rendered)) return code;
  // Needed again after the change: the window keeps its scale size while the picture's own size is
  // the divisor, so the factors move.
  set_factors(d, p);
  // Buffers are allocated here only when no layer render took place.
  if (!rendered && c.buffers_alloc) {
    if (ErrorCode code = c.buffers_alloc(vm, d)) return code;
  }
  if (!(flags & DAPPLY_IN_PLACE) && c.layers_rebuild) {
    if (ErrorCode code = c.layers_rebuild(vm, d)) return code;
  }
  if ((flags & DAPPLY_KEEP_WINDOW) || d->ev.window_state == DISPSTATE_CLOSED) return ERR_NONE;
  return display_refresh(vm, d, 0);
}

ErrorCode apply_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h, int smooth, int flags)
{
  if (w < 1 || h < 1) return ERR_WRONGUSAGE;
  // Refuses sizes whose ARGB pixels would not fit before any field of the display is changed.
  if (!image_argb_fits(w, h)) return ERR_BITMAP;
  const DisplayClient& c = display_client();
  BgPicRecord* p = d->output.bgpic;
  const bool picture = flags & DAPPLY_PICTURE_SIZE;
  const bool open = d->ev.window_state != DISPSTATE_CLOSED;
  ErrorCode code = ERR_NONE;
  // Only the picture changes here, so the window steps below are skipped. The cursor and the
  // videos are updated even when the picture step failed, and its code is still returned.
  if (picture && display_scaled(d) && d->layerscale) {
    code = layer_picture_size(vm, d, w, h, smooth, flags);
    text_cursor_home(d);
    if (c.videos_rescale) c.videos_rescale(vm, d);
    return code;
  }
  if (!picture) {
    d->ev.width = w;
    d->ev.height = h;
    // The letterbox comes before set_factors, which reads the scale size.
    if (display_scaled(d)) display_letterbox(d, p, w, h);
  } else if (!display_scaled(d)) {
    if (open && !shaped(p) && !d->autoscale && !display_window_wide_enough(d)) {
      char size[64];
      std::snprintf(size, sizeof size, "%dx%d", w, h);
      set_error_arg_string(size);
      return ERR_DISPLAYSIZE;
    }
    d->ev.width = w;
    d->ev.height = h;
    if ((code = place_resized(d, x, y))) return code;
  }
  bool rendered = false;
  // Three cases: the picture takes the size itself; a layer-scaled one is rendered at the scale
  // size; otherwise it is left alone and only the window's shape planes are scaled.
  if (!display_scaled(d) || picture) {
    if (p && (p->cur_width != w || p->cur_height != h) && c.bgpic_resize && (code = c.bgpic_resize(vm, d, w, h, smooth)))
      return code;
    set_factors(d, p);
  } else if (d->layerscale && c.layerscale_render) {
    if ((code = picture_at(vm, d, d->scale_width, d->scale_height, smooth, flags, &rendered))) return code;
    set_factors(d, p);
  } else {
    // The picture keeps its size and is stretched into the window.
    set_factors(d, p);
    if ((code = scale_shape_planes(d, p))) return code;
  }
  // A closed display counts as keeping its window: the sizes and buffers change, but nothing is
  // opened or redrawn.
  const bool keep_window = (flags & DAPPLY_KEEP_WINDOW) || !open;
  if (!shaped(p) && !keep_window) display_resize_window(d, 0);
  if (!rendered) {
    // A double buffer, even a suspended one, is reallocated in place of the ordinary buffers.
    if ((d->output.dbuf_active || d->output.dbuf_suspended) && c.double_buffer_realloc) {
      code = c.double_buffer_realloc(vm, d);
    } else if (c.buffers_alloc && !(code = c.buffers_alloc(vm, d)) && d->autoscale && p && c.compose_rect) {
      // Reached only when the buffers were allocated without error; an autoscaled display then has
      // its whole picture composed into them. A failure of either call ends up in the check below.
      code = c.compose_rect(vm, d, 0, 0, p->cur_width, p->cur_height, 0);
    }
    if (code) return code;
  }
  // Keeps the videos from being rescaled twice: the unshaped path does it before its refresh, the
  // others at the end.
  bool videos_done = false;
  if (!keep_window) {
    if (shaped(p)) {
      // The shape changed with the size: the window opens again.
      if ((code = display_close_window(vm, d, nullptr, DCLOSE_REOPENS | DCLOSE_KEEP_MODE))) return code;
      // A failure is not returned at once, so the cursor and the videos below are still brought up
      // to date.
      code = display_create_window(vm, d, d->ev.active, 1);
    } else {
      if (c.videos_rescale) c.videos_rescale(vm, d);
      videos_done = true;
      code = display_refresh(vm, d, 0);
    }
  }
  // When only a scaled window changes, the picture's coordinates stay the same and the cursor
  // keeps its place.
  if (picture || (!d->autoscale && !d->layerscale)) text_cursor_home(d);
  if (!videos_done && c.videos_rescale) c.videos_rescale(vm, d);
  return code;
}

}  // namespace

// The size is measured on both sides of the change, so a call that ends at the old size runs no
// hook. The comparison does not look at the error code: a failure that had already changed the
// size is reported to the hooks too.
ErrorCode display_apply_size(VmState* vm, DisplayRecord* d, int x, int y, int w, int h, int smooth, int flags)
{
  HookSize before{}, after{};
  display_hook_size(d, &before.width, &before.height);
  ErrorCode code = apply_size(vm, d, x, y, w, h, smooth, flags);
  display_hook_size(d, &after.width, &after.height);
  if (!(flags & DAPPLY_NO_HOOKS) && (after.width != before.width || after.height != before.height))
    display_hooks_run(d, HOOK_SIZE, &after);
  return code;
}

int cmd_change_display_size(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  const BgPicRecord* p = d->output.bgpic;
  // The picture's own size is the base for percentages and, further down, for the aspect ratio;
  // without a picture the display's size stands in.
  const int pw = p ? p->width : d->ev.width, ph = p ? p->height : d->ev.height;
  int w = number_to_i32(arg_number_or_percent(s, 1, pw, 1, nullptr));
  int h = number_to_i32(arg_number_or_percent(s, 2, ph, 1, nullptr));
  int x = special_position::CENTER, y = special_position::CENTER, smooth = 0;
  // The third argument is either a table with x, y and smooth or a plain number, which is smooth
  // alone and leaves the window centred.
  if (!arg_is_absent(s, 3) && vm_type(s, 3) == VMAPI_TTABLE) {
    opt_get_int(s, 3, "x", &x, nullptr);
    opt_get_int(s, 3, "y", &y, nullptr);
    opt_get_int(s, 3, "smooth", &smooth, nullptr);
  } else if (!arg_is_absent(s, 3)) {
    smooth = arg_check_int(s, 3);
  }
  if (!d->borders_known) display_border_sizes(d);
  // Replaced before the range check and the aspect step, so that both see real pixels; either side
  // can be native by itself.
  if (w == special_position::NATIVE || h == special_position::NATIVE) {
    MonitorRect m{};
    if (ErrorCode code = display_monitor_rect(d, &m)) return code;
    if (w == special_position::NATIVE) w = m.width;
    if (h == special_position::NATIVE) h = m.height;
  }
  // Both sides derived, or a side below a pixel: nothing to size by.
  if ((w == KEEPASPRAT && h == KEEPASPRAT) || w < 1 || h < 1) return ERR_WRONGUSAGE;
  // One side may still be KEEPASPRAT here; it is worked out from the other by the ratio of pw to
  // ph.
  if (resolve_keep_aspect(pw, ph, &w, &h) != ERR_NONE) return ERR_WRONGUSAGE;
  // Cleared before the size is applied, so it stays cleared even if that fails.
  d->saved_valid = 0;
  const int flags = DAPPLY_PICTURE_SIZE | (d->ev.window_state == DISPSTATE_CLOSED ? DAPPLY_KEEP_WINDOW : 0);
  return display_apply_size(s, d, x, y, w, h, smooth, flags);
}
