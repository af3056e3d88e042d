// Plot, ReadPixel and Cls: one pixel of the current output, or all of it.
#include <algorithm>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "display/clip_region.h"
#include "display/coordinates.h"
#include "display/display_client.h"
#include "display/display_dispatch.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/dirty_rects.h"
#include "layers/display_roads.h"
#include "layers/draw_commands.h"
#include "layers/layer_list.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/kernels/pixel_format.h"

namespace {

// The pixel lies in the picture and in the clip region in force, on a set
// bit of its mask.
bool visible_pixel(const BgPicRecord* p, int x, int y)
{
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  const ClipRegion* c = p->clip_region;
  if (!c) return true;
  if (x < c->x || y < c->y || int64_t{x} >= int64_t{c->x} + c->width || int64_t{y} >= int64_t{c->y} + c->height)
    return false;
  return !c->mask || bitmap_read_pixel(c->mask, x - c->x, y - c->y, 1);
}

// Plot's pixel position: a special position for a size of 1, anchor 0.
void pixel_args(VmState* s, int* x, int* y)
{
  *x = resolve_x_coordinate(arg_check_int(s, 1), 1, 0, 0);
  *y = resolve_y_coordinate(arg_check_int(s, 2), 1, 0, 0);
}

ErrorCode prepare(VmState* s, const OutputState* o)
{
  return output_needs_prepare(o) ? prepare_output_target(s) : ERR_NONE;
}

// The colour mixed over old with the transparency t: per channel
// old + floor((255 - t)(colour - old) / 256).
uint32_t mixed(uint32_t old, uint32_t rgb, int t) { return native32_mix(old & 0xFFFFFF, rgb, uint32_t(255 - t)); }

void plot_onto_display(const DisplayRoads& r, int x, int y, uint32_t rgb, int t)
{
  DisplayRecord* d = r.display;
  if (!d) return;
  // Only an adapter that double-buffers and takes transparent colours
  // mixes for itself; everywhere else the mix is made over the base buffer.
  const bool whole = r.hardware && r.takes_transparency;
  const uint32_t c = t && !whole && d->base_buffer ? mixed(bitmap_read_pixel(d->base_buffer, x, y, 0), rgb, t) : rgb;
  const DisplayClient& client = display_client();
  const bool under_video = client.video_covers_point && client.video_covers_point(d, x, y);
  if (r.window && !under_video) display_write_pixel(d, x, y, argb_of_transparency(c, whole ? t : 0));
  if (r.base) bitmap_write_pixel(d->base_buffer, x, y, argb_of_transparency(c, 0), 0);
  if (r.work) {
    bitmap_write_pixel(d->work_buffer, x, y, argb_of_transparency(c, 0), 0);
    display_roads_present(r, x, y, 1, 1);
  }
}

void plot_into_target(const OutputDevice& d, int x, int y, uint32_t rgb, int t)
{
  if (BitmapHandle* b = d.target_bitmap) {
    uint32_t c = argb_of_transparency(rgb, 0);
    if (d.target_is_video)
      // A hardware brush takes the transparency only from an adapter that takes it.
      c = argb_of_transparency(rgb, display_adapter_flags() & ADAPTER_INVERTED_ALPHA ? t : 0);
    else if (t && !d.target_alpha)
      c = argb_of_transparency(mixed(bitmap_read_pixel(b, x, y, 0), rgb, t), 0);
    bitmap_write_pixel(b, x, y, c, 0);
  }
  if (d.target_mask) bitmap_write_pixel(d.target_mask, x, y, d.target_bitmap ? MASKVANILLACOPY : bitmap_mask_mode(), 1);
  if (d.target_alpha) {
    const int intensity = bitmap_alpha_intensity();
    const int v = d.target_bitmap || intensity == ALPHA_VANILLACOPY ? 255 - t : std::clamp(intensity, 0, 255);
    alpha_fill_rect(d.target_alpha, x, y, 1, 1, uint8_t(v));
  }
}

// An adapter video bitmap stands for the mask or alpha plane of a
// selection: its planes are the adapter's, which takes no single pixels.
bool video_plane_target(const OutputDevice& d) { return d.target_is_video && d.kind != OBJ_BRUSH; }

// Cls on the display without layers: the picture comes back into the back
// buffers and the whole display is redrawn.
ErrorCode clear_display(VmState* s, DisplayRecord* d)
{
  BgPicRecord* p = d->output.bgpic;
  if (!p) return ERR_NONE;
  const DisplayClient& c = display_client();
  if (c.sprites_clear) c.sprites_clear(s, p);
  if (p->cur_bitmap) {
    if (d->base_buffer) bitmap_blit(p->cur_bitmap, 0, 0, d->base_buffer, 0, 0, p->cur_width, p->cur_height);
    if (d->work_buffer && d->autoscale && d->scale_width && d->scale_height)
      bitmap_blit(p->cur_bitmap, 0, 0, d->work_buffer, 0, 0, p->cur_width, p->cur_height);
  }
  add_display_dirty_rect(0, 0, p->width, p->height);
  return display_refresh(s, d, 0);
}

// Cls of a selected target (or the software double buffer): the colour,
// an opaque alpha plane and a visible mask, or the mask mode and alpha
// intensity for a plane on its own.
void clear_target(const OutputDevice& d, const BgPicRecord* p, uint32_t colour)
{
  const int w = p->width, h = p->height;
  if (d.target_bitmap) bitmap_fill_rect(d.target_bitmap, 0, 0, w, h, argb_of_transparency(colour, 0));
  if (d.target_alpha) {
    const int intensity = bitmap_alpha_intensity();
    const int v = d.target_bitmap || intensity == ALPHA_VANILLACOPY ? 255 : std::clamp(intensity, 0, 255);
    alpha_fill_rect(d.target_alpha, 0, 0, w, h, uint8_t(v));
  }
  if (d.target_mask) mask_fill_rect(d.target_mask, 0, 0, w, h, d.target_bitmap ? MASKVANILLACOPY : bitmap_mask_mode());
  add_display_dirty_rect(0, 0, w, h);
}

// Cls with layers: every layer of the picture goes (none while an
// asynchronous drawing draws one of them). On the display the picture
// then shows again; on a picture selected in layer mode the areas of the
// visible layers wait for the selection's end.
ErrorCode clear_layers(VmState* s, OutputState* o)
{
  BgPicRecord* p = o->current_bgpic;
  DisplayRecord* d = display_current();
  if (!p) return ERR_NONE;
  for (pmLayer* l = layer_first(p); l; l = layer_next(l))
    if (is_async_draw_target(l)) return ERR_REMADLAYER;
  if (o->device.kind == OBJ_BGPIC && d)
    for (pmLayer* l = layer_first(p); l; l = layer_next(l))
      if (!l->hidden && l->kind != OBJ_NOOBJECT) push_layer_bounds(s, d->output.dbuf_dirty, l, l->current);
  p->layers_changed = 1;
  layers_free_all(s, p, 1, 1);
  if (o->device.kind != OBJ_DISPLAY || !d || p != d->output.bgpic) return ERR_NONE;
  // The compositor draws the background from the base buffer.
  if (d->base_buffer && p->cur_bitmap)
    bitmap_blit(p->cur_bitmap, 0, 0, d->base_buffer, 0, 0, p->cur_width, p->cur_height);
  return display_refresh(s, d, 0);
}

}  // namespace

int cmd_plot(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  OutputState* o = output_current();
  if (o->layers_on) return ERR_LAYERSUPPORT2;
  int x, y;
  pixel_args(s, &x, &y);
  const uint32_t colour = draw_colour_arg(s, 3);
  if (const ErrorCode code = prepare(s, o)) return code;
  const BgPicRecord* p = o->current_bgpic;
  if (!visible_pixel(p, x, y)) return 0;
  const DisplayClient& c = display_client();
  if (c.sprite_covers_point && c.sprite_covers_point(p, x, y)) return 0;
  const uint32_t rgb = colour & 0xFFFFFF;
  const int t = int(colour >> 24);
  DisplayRoads roads;
  if (display_roads(&roads))
    plot_onto_display(roads, x, y, rgb, t);
  else if (!video_plane_target(o->device))
    plot_into_target(o->device, x, y, rgb, t);
  add_display_dirty_rect(x, y, 1, 1);
  return 0;
}

int cmd_read_pixel(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const OutputState* o = output_current();
  int x, y;
  pixel_args(s, &x, &y);
  const BgPicRecord* p = o->current_bgpic;
  if (!visible_pixel(p, x, y)) return ERR_PIXELRANGE;
  const OutputDevice& d = o->device;
  double value = 0;
  switch (d.kind) {
    case OBJ_BGPIC:
      value = bitmap_read_pixel(p->cur_bitmap, x, y, 0);
      break;
    case OBJ_BRUSH:
      if (!d.target_bitmap || d.target_is_video) return ERR_WRONGUSAGE;
      value = bitmap_read_pixel(d.target_bitmap, x, y, 0);
      break;
    case OBJ_DISPLAY: {
      const DisplayRecord* display = display_current();
      if (display && &display->output == o) value = bitmap_read_pixel(display->base_buffer, x, y, 0);
      break;
    }
    case OBJ_MASK:
      if (d.target_is_video) return ERR_WRONGUSAGE;
      value = d.target_mask ? bitmap_read_pixel(d.target_mask, x, y, 1) : 1;
      break;
    case OBJ_ALPHACHANNEL:
      if (d.target_is_video) return ERR_WRONGUSAGE;
      value = d.target_alpha ? alpha_read_pixel(d.target_alpha, x, y) : 255;
      break;
    default:
      break;
  }
  vm_push_number(s, value);
  return 1;
}

int cmd_cls(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  const uint32_t colour = draw_colour_arg(s, 1) & 0xFFFFFF;
  OutputState* o = output_current();
  if (const ErrorCode code = prepare(s, o)) return code;
  if (o->layers_on) return clear_layers(s, o);
  DisplayRoads roads;
  if (display_roads(&roads)) {
    if (!roads.display) return 0;
    if (roads.hardware) {
      display_cls(roads.display, colour);
      return 0;
    }
    return clear_display(s, roads.display);
  }
  if (o->device.kind == OBJ_BGPIC || video_plane_target(o->device)) return 0;
  clear_target(o->device, o->current_bgpic, colour);
  return 0;
}
