#include "layers/line_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "display/clip_region.h"
#include "display/coordinates.h"
#include "display/display_dispatch.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "layers/dirty_rects.h"
#include "layers/display_roads.h"
#include "layers/draw_style.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/object_effects.h"
#include "layers/output_select.h"
#include "layers/raster_polygon.h"
#include "layers/shape_layers.h"
#include "layers/shape_outline.h"
#include "layers/shape_raster.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_state.h"
#include "pixel/formats/image_memory.h"

namespace {

constexpr int kMaxThickness = 64;

int saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct Segment {
  int x1, y1, x2, y2;
};

// Both end points turned by the matrix about the anchor point of the
// line's box.
void turn_segment(const TransformRecord& t, Segment* s)
{
  const int64_t mx = std::min(s->x1, s->x2), my = std::min(s->y1, s->y2);
  const int64_t w = std::llabs(int64_t{s->x2} - s->x1) + 1, h = std::llabs(int64_t{s->y2} - s->y1) + 1;
  const int64_t ax = mx + number_to_i32(std::trunc(double(w) * t.anchorx));
  const int64_t ay = my + number_to_i32(std::trunc(double(h) * t.anchory));
  const double* m = t.matrix;
  auto turn = [&](int* x, int* y) {
    const double dx = double(*x - ax), dy = double(*y - ay);
    *x = saturate(ax + number_to_i32(std::trunc(dx * m[0] + dy * m[2])));
    *y = saturate(ay + number_to_i32(std::trunc(dx * m[1] + dy * m[3])));
  };
  turn(&s->x1, &s->y1);
  turn(&s->x2, &s->y2);
}

// The clip of a selected target: the clip region, else the whole picture.
RasterClip target_clip(const BgPicRecord* p)
{
  if (const ClipRegion* c = p->clip_region) return RasterClip{c->x, c->y, c->width, c->height, c->mask};
  return RasterClip{0, 0, p->width, p->height, nullptr};
}

// A one-pixel line straight into a selected brush, mask or alpha plane.
// False when the line must take the general path instead.
bool draw_into_target(const Segment& s, uint32_t colour, int transparency, bool antialias)
{
  const OutputState* o = output_current();
  const OutputDevice& d = o->device;
  const BgPicRecord* p = o->current_bgpic;
  const RasterClip clip = target_clip(p);
  if (d.target_is_video) {
    // A video bitmap's planes are the central blit's.
    if (d.kind != OBJ_BRUSH || clip.mask || antialias) return false;
    if (transparency && !(display_adapter_flags() & ADAPTER_INVERTED_ALPHA)) return false;
    bitmap_draw_line(d.target_bitmap, s.x1, s.y1, s.x2, s.y2, uint32_t(255 - transparency) << 24 | colour);
    return true;
  }
  RasterLine line{s.x1, s.y1, s.x2, s.y2};
  RasterPolygon job;
  job.line = &line;
  job.clip = &clip;
  job.colour = colour;
  job.antialias = antialias;
  job.transparency = transparency;
  if (d.target_bitmap) {
    job.bitmap = d.target_bitmap, job.mask = d.target_mask, job.alpha = d.target_alpha;
  } else if (d.target_mask) {
    job.mask = d.target_mask;
    job.mask_mode = bitmap_mask_mode();
    job.transparency = 0;
  } else if (d.target_alpha) {
    // The alpha intensity is the level; VANILLACOPY draws opaque, anti-aliased when asked.
    const int intensity = bitmap_alpha_intensity();
    job.alpha = d.target_alpha;
    job.antialias = antialias && intensity == ALPHA_VANILLACOPY;
    job.transparency = intensity == ALPHA_VANILLACOPY ? 0 : 255 - std::clamp(intensity, 0, 255);
  } else {
    return true;
  }
  raster_polygon(job);  // a line through the pen needs no coverage image
  const int64_t x = std::min(s.x1, s.x2), y = std::min(s.y1, s.y2);
  add_display_dirty_rect(saturate(x), saturate(y), saturate(std::llabs(int64_t{s.x2} - s.x1) + 1),
                           saturate(std::llabs(int64_t{s.y2} - s.y1) + 1));
  return true;
}

// What the fast path needs besides a one-pixel line without anti-aliasing
// on the display's roads: a colour the roads take (opaque, or an adapter
// that takes the transparency), no clip mask, no layers, no alpha plane on
// the picture and no video on the display.
bool fast_line_allowed(const OutputState* o, const DisplayRoads& r, int transparency)
{
  const BgPicRecord* p = o->current_bgpic;
  if (transparency && !r.takes_transparency) return false;
  if (!p || (p->clip_region && p->clip_region->mask) || o->layers_on || p->cur_alpha) return false;
  return !display_video_plays(r.display);
}

// The fast path: a one-pixel line cut to the visible area straight onto
// the display's roads. False when an on-screen sprite meets the cut line
// (the general path keeps sprites above it).
bool draw_onto_display(const DisplayRoads& r, Segment s, uint32_t rgb, int transparency)
{
  const BgPicRecord* p = output_current()->current_bgpic;
  const RasterClip v = target_clip(p);
  if (v.width < 1 || v.height < 1 ||
      !clip_line_axis(&s.x1, &s.y1, &s.x2, &s.y2, v.x, saturate(int64_t{v.x} + v.width - 1)) ||
      !clip_line_axis(&s.y1, &s.x1, &s.y2, &s.x2, v.y, saturate(int64_t{v.y} + v.height - 1)))
    return true;
  // Both ends now lie in the visible area, so the box fits in 32 bits.
  const int x = std::min(s.x1, s.x2), y = std::min(s.y1, s.y2);
  const int w = std::abs(s.x2 - s.x1) + 1, h = std::abs(s.y2 - s.y1) + 1;
  if (picture_sprite_overlaps(p, x, y, w, h)) return false;
  DisplayRecord* d = r.display;
  if (!d) return true;
  if (r.window)
    display_draw_line(d, s.x1, s.y1, s.x2, s.y2,
                      argb_of_transparency(rgb, r.hardware || r.takes_transparency ? transparency : 0));
  const RasterLine line{s.x1, s.y1, s.x2, s.y2};
  for (BitmapHandle* b : {r.base ? d->base_buffer : nullptr, r.work ? d->work_buffer : nullptr}) {
    if (!b) continue;
    if (!transparency) {
      bitmap_draw_line(b, s.x1, s.y1, s.x2, s.y2, argb_of_transparency(rgb, 0));
      continue;
    }
    // Only an adapter that takes the transparency itself gets here: the
    // back buffers mix the line in at 255 - t.
    RasterPolygon job;
    job.bitmap = b;
    job.line = &line;
    job.clip = &v;
    job.colour = rgb;
    job.transparency = transparency;
    raster_polygon(job);
  }
  display_roads_present(r, x, y, w, h);
  add_display_dirty_rect(x, y, w, h);
  return true;
}

// What the general path does with the line: the layer it goes to, if any.
struct LineLayer {
  bool layered = false;  // it becomes a layer (new, replacing, re-rendered)
  bool flat = false;     // a new turned line: the layer system turns it, no picture yet
  uint32_t flags = 0;
  uint32_t layer_ref = 0;
  const ShapeLayerState* tail = nullptr;
  const TransformRecord* transform = nullptr;
};

// The line's picture of its box, drawn.
ErrorCode line_picture(const Segment& s, int64_t shift, int bw, int bh, uint32_t colour, int transparency,
                       bool antialias, int thickness, OwnedPlanes* pic)
{
  const int sx = int(std::min(s.x1, s.x2)), sy = int(std::min(s.y1, s.y2));
  BitmapHandle* bitmap = bitmap_new(bw, bh, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  pic->take(bitmap, nullptr, nullptr, bw, bh);
  if (transparency || antialias) {
    if (!(pic->alpha = alpha_plane_new(bw, bh, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  } else if (!(pic->mask = mask_new(bitmap, bw, bh, 1, nullptr, 0))) {
    return ERR_ALLOCMASK;
  }
  // The end points relative to the picture (they fit in 32 bits as its box does).
  const RasterLine line{int(s.x1 - sx + shift), int(s.y1 - sy + shift), int(s.x2 - sx + shift),
                        int(s.y2 - sy + shift)};
  const RasterClip box{0, 0, bw, bh, nullptr};
  RasterPolygon job;
  job.width = bw, job.height = bh;
  job.bitmap = pic->bitmap, job.mask = pic->mask, job.alpha = pic->alpha;
  job.colour = colour, job.transparency = transparency;
  job.line = &line;
  job.line_thickness = thickness;
  job.antialias = antialias;
  job.clip = thickness == 1 ? &box : nullptr;
  return raster_polygon(job);
}

// The general path: the line in a picture of its box, blitted or made a layer.
ErrorCode draw_through_picture(VmState* vm, const Segment& s, uint32_t colour, int transparency, bool antialias,
                               int thickness, ObjectAttributes* attributes, const LineLayer& layer)
{
  int64_t x = std::min(s.x1, s.x2), y = std::min(s.y1, s.y2);
  int64_t w = std::llabs(int64_t{s.x2} - s.x1) + 1, h = std::llabs(int64_t{s.y2} - s.y1) + 1;
  int64_t shift = 0;
  if (antialias && thickness > 1) w += 5, h += 5, x -= 2, y -= 2, shift += 2;
  if (thickness > 1) w += thickness, h += thickness, x -= thickness / 2, y -= thickness / 2, shift += thickness / 2;
  if (w > INT32_MAX || h > INT32_MAX || x < INT32_MIN || y < INT32_MIN || !image_argb_fits(w, h)) return ERR_BITMAP;
  const int bx = int(x), by = int(y), bw = int(w), bh = int(h);

  OwnedPlanes pic;
  ErrorCode code = ERR_NONE;
  if (!layer.flat) {
    code = line_picture(s, shift, bw, bh, colour, transparency, antialias, thickness, &pic);
    if (code) return code;
  }
  if (layer.flags & SHAPE_RERENDER) {
    pmLayer* l = shape_layer_at(layer.layer_ref);
    if (!l) return ERR_WRONGUSAGE;
    BitmapHandle *b = pic.bitmap, *m = pic.mask, *a = pic.alpha;
    pic.bitmap = pic.mask = pic.alpha = nullptr;
    return set_layer_content_bounds(vm, l, nullptr, bx, by, bw, bh, b, m, a, 0);
  }
  if (layer.layered) {
    ObjectAttributes defaults;
    if (!attributes) copy_default_attrs(attributes = &defaults);
    pic.width = bw, pic.height = bh;  // a flat line's layer is its box until it is turned
    const bool replace = layer.flags & SHAPE_REPLACE;
    const int options = static_cast<int>(layer.flags) | LAYER_DISPLAY_SCALE;
    pmLayer* added = nullptr;
    code = shape_add_layer(vm, OBJ_LINE, bx, by, layer.transform, attributes, &pic, *layer.tail, nullptr, 0,
                           replace ? static_cast<int>(layer.layer_ref) : -1, options, &added);
    if (code || (layer.flags & (SHAPE_NO_BLIT | SHAPE_REPLACE)) || attributes->changed || layer.flat) return code;
    return layer_show_added(vm, added);
  }
  code = apply_filter_transparency(attributes, &pic);
  if (code) return code;
  OutputState* o = output_current();
  const BgPicRecord* target = o->current_bgpic;
  add_display_dirty_rect(bx, by, bw, bh);
  return safe_blit(vm, pic.bitmap, 0, 0, o->device.target_bitmap, bx, by, bw, bh, bw, bh, target->width,
                   target->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, pic.mask, pic.alpha,
                   target->clip_region);
}

}  // namespace

ErrorCode draw_line(VmState* vm, uint32_t layer_ref, LayerState*, const FillStyle* style, int, int, int x1, int y1,
                    int x2, int y2, uint32_t colour, int thickness, TransformRecord* transform,
                    ObjectAttributes* attributes, uint32_t flags)
{
  OutputState* o = output_current();
  const bool rerender = flags & SHAPE_RERENDER;
  LineLayer layer;
  layer.layered = o->layers_on || (flags & (SHAPE_REPLACE | SHAPE_RERENDER));
  layer.flags = flags;
  layer.layer_ref = layer_ref;
  layer.transform = transform;
  const int transparency = int(colour >> 24);
  const uint32_t rgb = colour & 0xFFFFFF;
  ErrorCode code;
  // A re-render draws nothing into the output.
  if (!rerender && output_needs_prepare(o) && (code = prepare_output_target(vm)) != ERR_NONE) return code;
  const double ax = transform ? transform->anchorx : 0, ay = transform ? transform->anchory : 0;
  Segment s{resolve_x_coordinate(x1, 1, 0, ax), resolve_y_coordinate(y1, 1, 0, ay), resolve_x_coordinate(x2, 1, 0, ax),
            resolve_y_coordinate(y2, 1, 0, ay)};
  // What a line layer keeps: the style, its end points, thickness, colour and box.
  ShapeLayerState tail{};
  if (layer.layered && !rerender) {
    if (style) tail.style = *style;
    tail.geometry.x1 = s.x1, tail.geometry.y1 = s.y1, tail.geometry.x2 = s.x2, tail.geometry.y2 = s.y2;
    tail.geometry.thickness = thickness;
    tail.colour = colour;
    tail.head.x = std::min(s.x1, s.x2), tail.head.y = std::min(s.y1, s.y2);
    tail.head.width = saturate(std::llabs(int64_t{s.x2} - s.x1) + 1);
    tail.head.height = saturate(std::llabs(int64_t{s.y2} - s.y1) + 1);
    layer.tail = &tail;
  }
  if (shape_is_turned(transform)) {
    // A new line on layers is turned by the layer system.
    layer.flat = layer.layered && !rerender;
    if (!layer.flat) {
      turn_segment(*transform, &s);
      thickness = number_to_i32(std::round(std::fabs(transform->matrix[0]) * thickness));
    }
  }
  thickness = std::clamp(thickness, 1, kMaxThickness);
  const bool antialias = style && (style->form_flags & FORM_ANTIALIAS);
  DisplayRoads roads;
  if (!layer.layered && thickness == 1 && !antialias && display_roads(&roads) &&
      fast_line_allowed(o, roads, transparency) && draw_onto_display(roads, s, rgb, transparency))
    return ERR_NONE;
  if (!layer.layered && thickness == 1 && output_kind_is_selection(o->device.kind) && !o->dbuf_hardware &&
      draw_into_target(s, rgb, transparency, antialias))
    return ERR_NONE;
  return draw_through_picture(vm, s, rgb, transparency, antialias, thickness, attributes, layer);
}

int clip_line_axis(int* a0, int* b0, int* a1, int* b1, int min, int max)
{
  auto slope = [&] { return double(int64_t{*b1} - *b0) / double(int64_t{*a1} - *a0); };
  auto moved = [](int b, double by) { return number_to_i32(std::trunc(double(b) + by)); };
  if (*a0 < min) {
    if (*a1 < min) return 0;
    const double k = slope();
    *b0 = moved(*b0, -(double(*a0) - min) * k), *a0 = min;
    if (*a1 > max) *b1 = moved(*b1, (double(max) - *a1) * k), *a1 = max;
  } else if (*a0 > max) {
    if (*a1 > max) return 0;
    const double k = slope();
    *b0 = moved(*b0, (double(max) - *a0) * k), *a0 = max;
    if (*a1 < min) *b1 = moved(*b1, -(double(*a1) - min) * k), *a1 = min;
  } else if (*a1 > max) {
    *b1 = moved(*b1, (double(max) - *a1) * slope()), *a1 = max;
  } else if (*a1 < min) {
    *b1 = moved(*b1, -(double(*a1) - min) * slope()), *a1 = min;
  }
  return 1;
}
