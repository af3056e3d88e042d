/*
 * Draws boxes, circles, ellipses, arcs and polygons, either into the current output or as the
 * picture of a shape layer. The shape_build functions check their arguments, fill a ShapeRecord
 * and pass it to shape_render, which settles style and position and has render_picture produce an
 * OwnedPlanes. Line-based shapes are plotted there from point lists; the others are filled as
 * plain boxes or composed from vector coverages. The record carries state between the steps:
 * geometry and pen layout must run before the renderers, which read its offsets and total size.
 * The finished picture then becomes a layer's content, a new layer or a blit, while a plain box
 * may bypass it altogether.
 */
#include "layers/shape_raster.h"

#include <algorithm>
#include <cmath>

#include "core/args/number_convert.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "display/clip_region.h"
#include "display/coordinates.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "layers/brush_store.h"
#include "layers/dirty_rects.h"
#include "layers/display_roads.h"
#include "layers/draw_style.h"
#include "layers/filter_chain.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/output_select.h"
#include "layers/shape_box.h"
#include "layers/shape_coverage.h"
#include "layers/shape_geometry.h"
#include "layers/shape_layers.h"
#include "layers/shape_outline.h"
#include "layers/shape_vector.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

double anchor_x(const ShapeRecord* s) { return s->transform ? s->transform->anchorx : 0; }
double anchor_y(const ShapeRecord* s) { return s->transform ? s->transform->anchory : 0; }

// A fresh picture: a colour bitmap with an alpha plane or a mask, both clear.
ErrorCode new_picture(int width, int height, bool with_alpha, OwnedPlanes* out)
{
  // The bitmap goes into out before the second plane is requested, so if that allocation fails the
  // caller's OwnedPlanes still holds the bitmap. On success exactly one of alpha and mask is set.
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  out->take(bitmap, nullptr, nullptr, width, height);
  if (with_alpha) return (out->alpha = alpha_plane_new(width, height, 1, nullptr, 0)) ? ERR_NONE : ERR_ALLOCALPHA;
  return (out->mask = mask_new(bitmap, width, height, 1, nullptr, 0)) ? ERR_NONE : ERR_ALLOCMASK;
}

bool paints_pixels(int fill_type) { return fill_type == FILLGRADIENT || fill_type == FILLTEXTURE; }

// A gradient or texture fill into a rectangle of the bitmap.
ErrorCode paint_fill(VmState* vm, const ShapeRecord* s, BitmapHandle* bitmap, int x, int y, int width, int height)
{
  // The gradient is read from the record's current style, which during rendering may be the scaled
  // and validated copy that render_picture installs.
  if (s->fill_type == FILLGRADIENT) {
    bitmap_draw_gradient(bitmap, x, y, width, height, &s->style->gradient);
    return ERR_NONE;
  }
  return fill_rect_with_texture(vm, bitmap, x, y, width, height, s->style, s->transform);
}

// The colour source of a gradient or texture shape: a new bitmap of
// width x height painted in the rectangle.
ErrorCode fill_source(VmState* vm, const ShapeRecord* s, int width, int height, int x, int y, int fill_w, int fill_h,
                      OwnedPlanes* out)
{
  // Solid and unfilled shapes leave out untouched, so its bitmap stays null. The callers pass that
  // null on as the fill, and the piece is then drawn in its plain colour.
  if (!paints_pixels(s->fill_type)) return ERR_NONE;
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  out->take(bitmap, nullptr, nullptr, width, height);
  return paint_fill(vm, s, bitmap, x, y, fill_w, fill_h);
}

// The top byte counts transparency, not opacity: 0 is opaque and 255 invisible. 0x80FF0000 gives
// 128 here, and the blends later work at level 255 - 128 = 127.
uint32_t transparency_of(uint32_t colour) { return colour >> 24; }

// Whether the colour, the border or the shadow of the shape has a transparency.
bool any_transparency(const ShapeRecord* s)
{
  // Decides whether a picture needs an alpha plane even without antialiasing, since a mask can't
  // hold levels in between.
  return transparency_of(s->color) || s->border_transp || s->shadow_transp;  // 0 without border or shadow
}

void move_points(PixelPoint* p, int n, int d)
{
  // Shifts the points in place and by the same amount on both axes, so calling it twice on one
  // list would move the shape twice.
  for (int i = 0; i < n; i++) p[i].x += d, p[i].y += d;
}

// One piece of a line-based shape through the pen.
ErrorCode plot_piece(const OwnedPlanes& pic, int x, int y, int width, int height, const PixelPoint* points, int count,
                     uint32_t colour, int transparency, int filled, int antialias, int thickness,
                     const BitmapHandle* fill)
{
  // Exactly one of pic.mask and pic.alpha is set by new_picture; both are handed over, so the
  // plotter writes to whichever the picture has.
  RasterPolygon job;
  job.x = x, job.y = y, job.width = width, job.height = height;
  job.bitmap = pic.bitmap, job.mask = pic.mask, job.alpha = pic.alpha;
  job.points = points, job.count = count;
  job.colour = colour, job.transparency = transparency;
  job.filled = filled, job.antialias = antialias, job.outline_thickness = thickness;
  job.fill = fill;
  return raster_polygon(job);
}

// Shadow, border and shape of the record through their coverages into the picture.
void compose(const ShapeRecord* s, const OwnedPlanes& pic, const CoverageImage* shape, const CoverageImage* border,
             int left, int top, int right, int bottom, const BitmapHandle* fill)
{
  ShapeComposition c{};
  // Without a border its plane is null and its size 0, and has_border keeps the composition from
  // reading either.
  c.shape = shape->plane, c.border = border ? border->plane : nullptr;
  c.bitmap = pic.bitmap, c.alpha = pic.alpha;
  c.has_shadow = int(s->has_shadow), c.has_border = int(s->has_border);
  c.left = left, c.top = top, c.shape_x = s->shape_off_x, c.shape_y = s->shape_off_y;
  c.right = right, c.bottom = bottom;
  c.border_w = border ? border->width : 0, c.border_h = border ? border->height : 0;
  c.shape_w = shape->width, c.shape_h = shape->height;
  c.total_w = pic.width, c.total_h = pic.height;
  // The transparency byte is cut off the shape's colour here and travels separately in
  // shape_transp. Shadow and border already have colour and transparency apart in the record.
  c.colour = s->color & 0xFFFFFF, c.shadow_colour = s->shadow_rgb, c.border_colour = s->border_rgb;
  c.shadow_transp = int(s->shadow_transp), c.border_transp = int(s->border_transp);
  c.shape_transp = int(transparency_of(s->color));
  c.fill = fill;
  blit_shape_with_shadow_border(c);
}

// The decline list of the direct box, in its order; true when the box may
// go straight into the output.
bool box_may_go_direct(const ShapeRecord* s)
{
  // Each test names a case that needs the picture road, and one hit is enough to decline.
  // Declining costs only speed, because shape_render_smooth then builds the picture; accepting
  // wrongly would lose an effect that needs one.
  const OutputState* o = output_current();
  const int kind = o->device.kind;
  // The adapter's double buffer takes boxes as the display does.
  DisplayRoads roads;
  const bool display = display_roads(&roads);
  if (s->for_layer) return false;
  const bool bordered = s->has_shadow || s->has_border;
  // On the display, a texture fill, a border, a shadow or active layers rule the direct road out.
  // Off the display only the selectable output kinds pass, and for them borders and shadows are
  // still allowed at this point.
  if (display) {
    if (o->layers_on || s->fill_type == FILLTEXTURE || bordered) return false;
  } else if (!output_kind_is_selection(kind)) {
    return false;
  }
  // An adapter with this flag can take a transparent colour directly. It lifts the two
  // transparency refusals below, for the display and for hardware targets, but not the one for
  // bordered boxes on a brush.
  const bool takes_transparency = display_adapter_flags() & ADAPTER_INVERTED_ALPHA;
  const bool transparent = transparency_of(s->color) != 0;
  const bool hardware_brush = kind == OBJ_BRUSH && o->device.target_is_video;
  const BgPicRecord* p = o->current_bgpic;
  const ObjectAttributes* a = s->attributes;
  if (transparent && display && !takes_transparency) return false;
  if (any_transparency(s) && kind == OBJ_BRUSH && bordered) return false;
  if (p && p->clip_region && p->clip_region->mask) return false;
  if (a && (a->name[0] || a->transparency)) return false;
  // The filters of the options work on a picture.
  if (a && filters_any_enabled(a->filters)) return false;
  if (transparent && (o->dbuf_hardware || hardware_brush) && !takes_transparency) return false;
  if (paints_pixels(s->fill_type) && hardware_brush) return false;
  if (kind == OBJ_BRUSH && o->combo_alpha_mode == 2) return false;
  // A video bitmap's own mask or alpha plane is reached through the central blit.
  if (o->device.target_is_video && kind != OBJ_BRUSH) return false;
  if (display_video_plays(roads.display)) return false;
  if (display && p && p->cur_alpha) return false;
  return true;
}

// The record a builder starts from.
ShapeRecord new_record(int kind, uint32_t layer_ref, LayerState* state, const FillStyle* style, int x, int y,
                       uint32_t color, TransformRecord* transform, ObjectAttributes* attributes)
{
  // Fields not set here start at zero: no radii, square corners, no vertices. The angles 0 to 360
  // describe a full turn, so only the arc builder has to replace them.
  ShapeRecord r{};
  r.kind = kind;
  r.x = x, r.y = y;
  r.color = color;
  r.clockwise = 1;
  r.angle_end = 360;
  r.style = const_cast<FillStyle*>(style);  // shape_render only reads it (or its own copy)
  r.transform = transform;
  r.attributes = attributes;
  r.layer_state = state;
  r.layer_ref = layer_ref;
  return r;
}

ErrorCode build_and_render(VmState* vm, ShapeRecord* r, uint32_t flags)
{
  // Must be settled before shape_render, because render_picture chooses between point lists and
  // smooth rendering by this flag.
  r->line_based = shape_line_based(vm, r);
  return shape_render(vm, r, flags);
}

// 2·radius + 1 within 32 bits.
bool diameter(int radius, int32_t* out)
{
  // The extra 1 is the centre pixel: radius 10 gives 10 + 1 + 10 = 21. The sum is made in 64 bits
  // so that it can't wrap: radius 1073741823 gives 2147483647 and still fits, one more is refused
  // and out stays unwritten.
  const int64_t d = 2 * int64_t{radius} + 1;
  if (d > INT32_MAX) return false;
  *out = int32_t(d);
  return true;
}

}  // namespace

void clamp_corner_percents(int32_t corners[4])
{
  // Corner values are percentages: -20 becomes 0 and 150 becomes 100. The array is changed in
  // place, which is why shape_build_box clamps the record's copy and not the caller's constant
  // input.
  for (int i = 0; i < 4; i++) corners[i] = std::clamp(corners[i], 0, 100);
}

ErrorCode shape_build_box(VmState* vm, uint32_t layer_ref, LayerState* state, const FillStyle* style, int x, int y,
                          int width, int height, uint32_t color, const int32_t corners[4], TransformRecord* transform,
                          ObjectAttributes* attributes, uint32_t flags)
{
  // A null corners pointer is allowed and leaves the zeros from new_record, which give a plain box
  // with square corners.
  if (width < 1 || height < 1) return ERR_WRONGUSAGE;
  ShapeRecord r = new_record(OBJ_BOX, layer_ref, state, style, x, y, color, transform, attributes);
  r.width = width, r.height = height;
  if (corners) std::copy(corners, corners + 4, r.corners);
  clamp_corner_percents(r.corners);
  return build_and_render(vm, &r, flags);
}

ErrorCode shape_build_ellipse(VmState* vm, uint32_t layer_ref, LayerState* state, const FillStyle* style, int kind,
                              int x, int y, int xradius, int yradius, uint32_t color, TransformRecord* transform,
                              ObjectAttributes* attributes, uint32_t flags)
{
  // Circles and ellipses share this builder and both radii are always required. Bad radii or
  // another kind give ERR_WRONGUSAGE, while a radius whose diameter overflows counts as a picture
  // too large to make, ERR_BITMAP.
  if (xradius < 1 || yradius < 1 || (kind != OBJ_CIRCLE && kind != OBJ_ELLIPSE)) return ERR_WRONGUSAGE;
  ShapeRecord r = new_record(kind, layer_ref, state, style, x, y, color, transform, attributes);
  if (!diameter(xradius, &r.width) || !diameter(yradius, &r.height)) return ERR_BITMAP;
  r.radius_x = xradius, r.radius_y = yradius;
  return build_and_render(vm, &r, flags);
}

ErrorCode shape_build_arc(VmState* vm, uint32_t layer_ref, LayerState* state, const FillStyle* style, int x, int y,
                          int xradius, int yradius, int start, int end, uint32_t color, int clockwise,
                          TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags)
{
  if (xradius < 1 || yradius < 1 || start < 0 || end < 0) return ERR_WRONGUSAGE;
  // An arc of no length is a success that draws nothing. The angles are compared as given, so 0 to
  // 360 is not empty and passes as a full turn.
  if (start == end) return ERR_NONE;
  ShapeRecord r = new_record(OBJ_ARC, layer_ref, state, style, x, y, color, transform, attributes);
  if (!diameter(xradius, &r.width) || !diameter(yradius, &r.height)) return ERR_BITMAP;
  r.radius_x = xradius, r.radius_y = yradius;
  r.angle_start = start, r.angle_end = end;
  r.clockwise = clockwise ? 1 : 0;
  return build_and_render(vm, &r, flags);
}

ErrorCode shape_build_polygon(VmState* vm, uint32_t layer_ref, LayerState* state, const FillStyle* style, int x,
                              int y, int width, int height, ShapePoint* points, int count, uint32_t color,
                              TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags)
{
  // The record borrows the points instead of copying them, so they must stay valid during the
  // call. Width and height come from the caller and aren't measured from the points.
  if (width < 1 || height < 1 || count < 1 || count > SHAPE_MAX_VERTICES || !points) return ERR_WRONGUSAGE;
  ShapeRecord r = new_record(OBJ_POLYGON, layer_ref, state, style, x, y, color, transform, attributes);
  r.width = width, r.height = height;
  r.vertices = points;
  r.vertex_count = count;
  return build_and_render(vm, &r, flags);
}

namespace {

// Steps from the style's scaling to the coverage: the record's picture in
// *pic (nothing for a box drawn straight into the output: ERR_USERABORT).
ErrorCode render_picture(VmState* vm, ShapeRecord* s, OwnedPlanes* pic)
{
  // The shape works on its own copy of the style when the transform
  // scales its outline width and shadow or the limits change it; a style
  // that stays as it is (the common case) is read where it is, sparing a
  // copy of its gradient stops.
  const double scale = s->transform ? std::fabs(s->transform->matrix[0]) : 1;
  const DrawStyleTail& given = s->style->tail.draw;
  // Only the size of matrix[0] counts, so a mirrored shape keeps a positive outline. With
  // matrix[0] = -1.5 a line width of 3 becomes 4.5 and rounds to 5; without a transform the values
  // stay as given.
  const int32_t shadow_size = number_to_i32(std::round(scale * given.shadow_size));
  const int32_t line_width = number_to_i32(std::round(scale * given.line_width));
  FillStyle style;
  // s->style may be pointed at the local copy below. The destructor puts the caller's pointer back
  // on every return, including the error ones, so the record never keeps an address in this stack
  // frame.
  struct Restore {
    ShapeRecord* s;
    FillStyle* style;
    ~Restore() { s->style = style; }
  } restore{s, s->style};
  if (shadow_size != given.shadow_size || line_width != given.line_width || !fill_style_valid(s->style)) {
    style = *s->style;
    style.tail.draw.shadow_size = shadow_size;
    style.tail.draw.line_width = line_width;
    // Runs after the scaled values are stored, so a width or size that scaling pushed beyond the
    // limits is caught as well.
    fill_style_validate(&style);
    s->style = &style;
  }

  // Held until the function returns, because the point lists in g are still read, and shifted in
  // place, by the render call at the end.
  ShapeScratchLease lease;
  if (!lease.get()) return ERR_MEM;
  ShapeGeometry g;
  ErrorCode code;
  if ((code = shape_geometry(s, lease.get(), &g)) != ERR_NONE || (code = shape_pen_layout(s, &g)) != ERR_NONE)
    return code;

  const ShadowMargins m = shadow_margins(s->shadow_size, s->shadow_dir);
  if (s->line_based) {
    // An arc's outlines open with the two corners of its bounding box.
    const int skip = s->kind == OBJ_ARC ? 2 : 0;
    // An arc with 50 outline points is drawn from its third point with 48. With 2 or fewer the
    // count becomes 0 and the pointer isn't advanced, so an empty list is never stepped past its
    // start.
    const int n = std::max(g.outline_count - skip, 0), bn = std::max(g.border_count - skip, 0);
    return shape_render_points(vm, s, g.outline + (n ? skip : 0), n, g.border + (bn ? skip : 0), bn, m.left, m.top,
                               m.right, m.bottom, s->border_w, s->border_h, pic);
  }
  // The outer box includes the border on both sides: a width of 100 with a border of 3 gives 106.
  const int b = s->border_size;
  return shape_render_smooth(vm, s, s->draw_x, s->draw_y, s->total_w, s->total_h, m.left, m.top, s->width + 2 * b,
                             s->height + 2 * b, m.right, m.bottom, s->shadow_size, b, pic);
}

// The tail a shape layer keeps: its placement and geometry (the style copy
// is filled by the caller).
void fill_tail(const ShapeRecord* s, ShapeLayerState* tail)
{
  // Stores the resolved x and y, not draw_x and draw_y, from which the picture's origin is
  // computed. The colour is the one left after style_bits_to_attrs had access to it.
  tail->head.x = s->x, tail->head.y = s->y;
  tail->head.width = s->width, tail->head.height = s->height;
  ShapeLayerGeometry& g = tail->geometry;
  g.radius_a = s->radius_x, g.radius_b = s->radius_y;
  g.start_angle = s->angle_start, g.end_angle = s->angle_end;
  g.clockwise = static_cast<int32_t>(s->clockwise);
  std::copy(s->corners, s->corners + 4, g.corners);
  tail->colour = s->color;
}

}  // namespace

ErrorCode shape_render(VmState* vm, ShapeRecord* s, uint32_t flags)
{
  // There are three ways out: a re-render swaps the content of an existing layer, a new or
  // replacing shape goes through shape_add_layer, and the rest is blitted to the output. The flags
  // and layers_on decide between them before anything is drawn.
  OutputState* o = output_current();
  const bool rerender = flags & SHAPE_RERENDER, replace = flags & SHAPE_REPLACE;
  const bool layered = o->layers_on || rerender || replace;
  if (!s->style) return ERR_WRONGUSAGE;
  if (rerender && !(s->layer = shape_layer_at(s->layer_ref))) return ERR_WRONGUSAGE;
  if (replace && s->transform) transform_matrix_build(s->transform, s->width, s->height);
  ErrorCode code;
  // A re-render draws nothing into the output.
  if (!rerender && output_needs_prepare(o) && (code = prepare_output_target(vm)) != ERR_NONE) return code;
  // Resolved before rendering and written back, so that geometry, direct box and layer tail all
  // start from the same final position.
  s->x = resolve_x_coordinate(s->x, s->width, 0, anchor_x(s));
  s->y = resolve_y_coordinate(s->y, s->height, 0, anchor_y(s));
  s->for_layer = layered;

  // A new or replacing layer keeps its own copy of the style; a new one
  // hands border, shadow, thick outline and transparency to the layer,
  // which draws them as its effects.
  ShapeLayerState tail{};
  ObjectAttributes own_attrs;
  ObjectAttributes* attrs = s->attributes;
  FillStyle* given_style = s->style;
  TransformRecord* transform = s->transform;
  TransformRecord flat;
  const bool as_new_layer = layered && !rerender;
  // A re-render skips this: its style already belongs to the layer, and making a copy would hand
  // the effects over a second time. The default attributes live in own_attrs, on this stack frame,
  // when the caller gave none.
  if (as_new_layer) {
    tail.style = *s->style;
    if (!attrs) copy_default_attrs(attrs = &own_attrs);
    if (!replace) style_bits_to_attrs(&tail.style, attrs, &s->color);
    s->style = &tail.style;
    // The layer system turns the shape: it is drawn untransformed first.
    if (shape_is_turned(transform)) {
      // Only the four matrix entries are reset to identity. The other fields, the anchors among
      // them, stay as they are, so positions still come out right.
      flat = *transform;
      flat.matrix[0] = flat.matrix[3] = 1, flat.matrix[1] = flat.matrix[2] = 0;
      s->transform = &flat;
    }
  }
  OwnedPlanes pic;
  code = render_picture(vm, s, &pic);
  // Both pointers may refer to locals of this function, so they are put back before any result is
  // looked at. The code below also needs the real transform for the anchors and for the turned
  // test.
  s->style = given_style, s->transform = transform;
  if (code == ERR_USERABORT) return ERR_NONE;  // a plain box went straight into the output
  if (code) return code;

  if (rerender) {
    // No picture and no error means there was nothing to draw with, as when a rounded box finds no
    // vector engine. The layer then keeps its present content.
    if (!pic.bitmap) return ERR_NONE;
    const int x = shape_picture_origin(s->draw_x, s->width, pic.width, anchor_x(s));
    const int y = shape_picture_origin(s->draw_y, s->height, pic.height, anchor_y(s));
    BitmapHandle *b = pic.bitmap, *m = pic.mask, *a = pic.alpha;
    // The handles now go to the layer. Clearing them in pic first keeps its destructor from
    // releasing bitmaps that the layer is about to use.
    pic.bitmap = pic.mask = pic.alpha = nullptr;
    return set_layer_content_bounds(vm, s->layer, nullptr, x, y, pic.width, pic.height, b, m, a, 0);
  }
  if (layered) {
    fill_tail(s, &tail);
    const int x = shape_picture_origin(s->draw_x, s->width, pic.width, anchor_x(s));
    const int y = shape_picture_origin(s->draw_y, s->height, pic.height, anchor_y(s));
    const int options = static_cast<int>(flags & ~uint32_t{SHAPE_RERENDER}) | LAYER_DISPLAY_SCALE;
    pmLayer* added = nullptr;
    // A replacing shape goes into the slot named by layer_ref, while -1 asks for a new layer. The
    // original transform is passed, not the flattened one, so that the layer system can do the
    // turning.
    code = shape_add_layer(vm, s->kind, x, y, transform, attrs, &pic, tail, s->vertices, s->vertex_count,
                           replace ? static_cast<int>(s->layer_ref) : -1, options, &added);
    // What is not a plain layer in front the layer system has drawn.
    if (code || (flags & (SHAPE_NO_BLIT | SHAPE_REPLACE)) || attrs->changed || shape_is_turned(transform))
      return code;
    return layer_show_added(vm, added);
  }

  if (!pic.bitmap) return ERR_NONE;
  const int x = shift_by_anchor(s->draw_x, s->width, anchor_x(s), -1);
  const int y = shift_by_anchor(s->draw_y, s->height, anchor_y(s), -1);
  // Filters and transparency from the attributes are worked into the picture before the blit,
  // which then only has to copy it through mask, alpha and clip region.
  if ((code = apply_filter_transparency(s->attributes, &pic)) != ERR_NONE) return code;
  const BgPicRecord* target = o->current_bgpic;
  add_display_dirty_rect(x, y, pic.width, pic.height);
  return safe_blit(vm, pic.bitmap, 0, 0, o->device.target_bitmap, x, y, pic.width, pic.height, pic.width, pic.height,
                   target->width, target->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, pic.mask,
                   pic.alpha, target->clip_region);
}

ErrorCode shape_render_points(VmState* vm, ShapeRecord* s, PixelPoint* outline, int count, PixelPoint* border,
                              int border_count, int left, int top, int right, int bottom, int border_w, int border_h,
                              OwnedPlanes* out)
{
  const int transparency = int(transparency_of(s->color));
  const uint32_t colour = s->color & 0xFFFFFF;
  const bool antialias = s->antialias, filled = s->fill_type != FILLNONE;
  const int line_width = s->style->tail.draw.line_width;
  const int shadow_t = int(s->shadow_transp), border_t = int(s->border_transp);
  // Antialiased edges need graded levels, so they force an alpha plane just as a transparency
  // does. An opaque shape with hard edges makes do with a mask.
  ErrorCode code = new_picture(s->total_w, s->total_h, antialias || any_transparency(s), out);
  if (code) return code;

  // Gradient and texture shapes take their pixels from a fill bitmap laid
  // out as the coverage they are painted through.
  OwnedPlanes fill;
  // A shape of 100 x 50 gets a coverage of 105 x 55. The fill bitmap has the same size and is
  // painted from 0, 0, so that each coverage pixel finds its colour at the same place.
  const int aa_w = s->shape_w + 5, aa_h = s->shape_h + 5;
  code = antialias ? fill_source(vm, s, aa_w, aa_h, 0, 0, aa_w, aa_h, &fill)
                   : fill_source(vm, s, s->total_w, s->total_h, s->shape_off_x, s->shape_off_y, s->shape_w,
                                 s->shape_h, &fill);
  if (code) return code;

  if (antialias) {
    // The coverage grows by 5 for the anti-aliased edges, the points by 2.
    move_points(outline, count, 2);
    if (!filled)
      return plot_piece(*out, s->shape_off_x, s->shape_off_y, aa_w, aa_h, outline, count, colour, transparency, 0, 1,
                        line_width, nullptr);
    // A coverage OpenCV refuses stays clear; only running out of memory stops.
    ScopedCoverage shape_cov, border_cov;
    if ((code = shape_cov.create(aa_w, aa_h)) != ERR_NONE ||
        (code = coverage_stop(cv_draw_points(shape_cov.get(), outline, count, 1, 0))) != ERR_NONE)
      return code;
    if (s->has_border) {
      move_points(border, border_count, 2);
      if ((code = border_cov.create(border_w + 5, border_h + 5)) != ERR_NONE ||
          (code = coverage_stop(cv_draw_points(border_cov.get(), border, border_count, 1, 0))) != ERR_NONE)
        return code;
    }
    compose(s, *out, shape_cov.get(), s->has_border ? border_cov.get() : nullptr, left, top, right, bottom,
            fill.bitmap);
    // Moved only now, since compose places the enlarged coverage at the old offset. Inside it the
    // points sit 2 further in, so the record ends up naming where the shape itself begins.
    s->shape_off_x += 2, s->shape_off_y += 2;
    return ERR_NONE;
  }

  // Shadow (of the border's outline when there is one), border, shape.
  if (s->has_shadow) {
    const bool b = s->has_border;
    // Drawn first so that border and shape cover it. It lies at right, bottom, the offset the
    // shadow margins leave for it, and takes the border's outline because that is the outermost
    // edge.
    code = plot_piece(*out, right, bottom, b ? border_w : s->shape_w, b ? border_h : s->shape_h, b ? border : outline,
                      b ? border_count : count, s->shadow_rgb, shadow_t, filled, 0, line_width, nullptr);
    if (code) return code;
  }
  if (s->has_border &&
      (code = plot_piece(*out, left, top, border_w, border_h, border, border_count, s->border_rgb, border_t, filled, 0,
                         line_width, nullptr)) != ERR_NONE)
    return code;
  return plot_piece(*out, s->shape_off_x, s->shape_off_y, s->shape_w, s->shape_h, outline, count, colour,
                    transparency, filled, 0, line_width, fill.bitmap);
}

ErrorCode shape_render_smooth(VmState* vm, ShapeRecord* s, int x, int y, int total_w, int total_h, int left, int top,
                              int box_w, int box_h, int right, int bottom, int shadow_size, int border_size,
                              OwnedPlanes* out)
{
  const int transparency = int(transparency_of(s->color));
  const uint32_t colour = s->color & 0xFFFFFF;
  const int shadow_t = int(s->shadow_transp), border_t = int(s->border_transp);
  const bool plain_box = s->kind == OBJ_BOX && !shape_has_corners(s);
  ErrorCode code;
  if (plain_box && box_may_go_direct(s)) {
    const int dx = shift_by_anchor(x, s->width, anchor_x(s), -1), dy = shift_by_anchor(y, s->height, anchor_y(s), -1);
    // A zero result means the box wasn't drawn, and the picture is built below. Anything else ends
    // the work here; ERR_USERABORT reports a box already in the output, which shape_render turns
    // into success.
    code = box_draw_direct(vm, s, dx, dy, left, top, box_w, box_h, right, bottom, shadow_size, border_size,
                           uint32_t(shadow_t) << 24 | s->shadow_rgb, uint32_t(border_t) << 24 | s->border_rgb);
    if (code) return code;
  }
  const ShapeVectorEngine* engine = shape_vector_engine();
  // Checked before the picture is allocated, so out stays empty and the caller can tell from the
  // null bitmap that there is nothing to show.
  if (!plain_box && !engine) return ERR_NONE;
  if ((code = new_picture(total_w, total_h, s->antialias || any_transparency(s), out)) != ERR_NONE) return code;

  if (plain_box) {
    if (s->has_shadow)
      box_fill_or_frame(out->bitmap, right, bottom, box_w, box_h, out->mask, out->alpha, s->shadow_rgb, shadow_t, 1);
    if (s->has_border)
      box_fill_or_frame(out->bitmap, left, top, box_w, box_h, out->mask, out->alpha, s->border_rgb, border_t, 1);
    const int sx = left + border_size, sy = top + border_size;
    const bool paints = paints_pixels(s->fill_type);
    // Gradient and texture boxes fill mask and alpha here and their pixels below.
    box_fill_or_frame(paints ? nullptr : out->bitmap, sx, sy, s->width, s->height, out->mask, out->alpha, colour,
                      transparency, s->fill_type != FILLNONE);
    return paints ? paint_fill(vm, s, out->bitmap, sx, sy, s->width, s->height) : ERR_NONE;
  }

  // Rounded boxes and curves: the vector engine's coverage.
  OwnedPlanes fill;
  if ((code = fill_source(vm, s, s->shape_w, s->shape_h, 0, 0, s->shape_w, s->shape_h, &fill)) != ERR_NONE)
    return code;
  ScopedCoverage shape_cov, border_cov;
  // The shape's size is known from the layout and must match the fill bitmap. The border passes 0,
  // 0 and has its size measured, as its coverage is larger by a border that only the engine
  // applies.
  if ((code = shape_vector_coverage(engine, s, 0, s->shape_w, s->shape_h, &shape_cov)) != ERR_NONE) return code;
  if (s->has_border && (code = shape_vector_coverage(engine, s, border_size, 0, 0, &border_cov)) != ERR_NONE)
    return code;
  compose(s, *out, shape_cov.get(), s->has_border ? border_cov.get() : nullptr, left, top, right, bottom,
          fill.bitmap);
  return ERR_NONE;
}

ErrorCode shape_vector_coverage(const ShapeVectorEngine* engine, const ShapeRecord* s, int border, int width,
                                int height, ScopedCoverage* out)
{
  VecShapeRender r{};
  r.kind = s->kind;
  r.radius_x = s->radius_x, r.radius_y = s->radius_y;
  r.angle_start = s->angle_start, r.angle_end = s->angle_end;
  r.width = s->width, r.height = s->height;
  r.clockwise = int32_t(s->clockwise);
  r.border_size = border;
  r.transform = s->transform;
  r.corners = s->corners;
  r.filled = s->fill_type != FILLNONE;
  r.line_width = s->style->tail.draw.line_width;
  // The first call runs with no target set and only reports the size the shape will take. At least
  // 1 x 1 is then used, so the coverage can always be created.
  if (width < 1 || height < 1) {
    engine->render_shape(&r);  // measuring
    width = std::max(r.out_width, 1), height = std::max(r.out_height, 1);
  }
  if (const ErrorCode code = out->create(width, height)) return code;
  // Target, row length and size describe the plane just created, so they can be set only after
  // create has succeeded. The second call then draws into it.
  r.target = (*out)->data;
  r.target_row_bytes = (*out)->step;
  r.out_width = width, r.out_height = height;
  engine->render_shape(&r);
  return ERR_NONE;
}

void blit_shape_with_shadow_border(const ShapeComposition& c)
{
  // The first piece is set where its coverage is non-zero (a blend over
  // the empty picture would darken its anti-aliased edges); later pieces
  // blend over it and combine the alpha plane at their level.
  auto lay = [&](const BitmapHandle* cov, int x, int y, int w, int h, uint32_t colour, int transparency,
                 const BitmapHandle* source) {
    alpha_blend_blit_clipped(cov, 0, 0, c.bitmap, x, y, w, h, w, h, c.total_w, c.total_h, colour, COVERAGE_SOLID,
                             nullptr, 255, nullptr, 0, source, nullptr, 0);
    // The coverage becomes the alpha plane itself: copied for an opaque piece, scaled for a
    // transparent one. With transparency 128 a full coverage of 255 ends at level 127.
    alpha_copy_clipped(cov, 0, 0, c.alpha, x, y, w, h, w, h, c.total_w, c.total_h,
                       transparency ? ALPHA_SCALE_NONZERO : ALPHA_COPY_NONZERO, 255 - transparency);
  };
  auto over = [&](const BitmapHandle* cov, int x, int y, int w, int h, uint32_t colour, int transparency,
                  const BitmapHandle* source) {
    alpha_blend_blit_clipped(cov, 0, 0, c.bitmap, x, y, w, h, w, h, c.total_w, c.total_h, colour, COVERAGE_ALPHA,
                             c.alpha, 255 - transparency, nullptr, 0, source, nullptr, 0);
  };
  if (c.has_shadow) {
    // With a border, the shadow is that of the larger outer outline; otherwise it is the shape's
    // own.
    const BitmapHandle* cov = c.has_border ? c.border : c.shape;
    const int w = c.has_border ? c.border_w : c.shape_w, h = c.has_border ? c.border_h : c.shape_h;
    lay(cov, c.right, c.bottom, w, h, c.shadow_colour, c.shadow_transp, nullptr);
  }
  if (c.has_border) {
    // A border above a shadow blends over it, but without a shadow it is the first piece in the
    // picture and has to be set.
    if (c.has_shadow)
      over(c.border, c.left, c.top, c.border_w, c.border_h, c.border_colour, c.border_transp, nullptr);
    else
      lay(c.border, c.left, c.top, c.border_w, c.border_h, c.border_colour, c.border_transp, nullptr);
    // A transparent shape shows what lies under the border's hole, not the border.
    if (c.shape_transp || c.border_transp)
      alpha_copy_clipped(c.shape, 0, 0, c.alpha, c.shape_x, c.shape_y, c.shape_w, c.shape_h, c.shape_w, c.shape_h,
                         c.total_w, c.total_h, ALPHA_INVERT_NONZERO, 0);
    // The hole is already cut into the alpha plane, and an invisible shape would add nothing to
    // it.
    if (c.shape_transp == 255) return;
  }
  // Without a border no ring has to be left free, so the shape starts at the shadow margin itself.
  const int x = c.has_border ? c.shape_x : c.left, y = c.has_border ? c.shape_y : c.top;
  if (c.has_shadow || c.has_border)
    over(c.shape, x, y, c.shape_w, c.shape_h, c.colour, c.shape_transp, c.fill);
  else
    lay(c.shape, x, y, c.shape_w, c.shape_h, c.colour, c.shape_transp, c.fill);
}

ErrorCode fill_rect_with_texture(VmState* vm, BitmapHandle* bitmap, int x, int y, int width, int height,
                                 const FillStyle* style, const TransformRecord* transform)
{
  BrushRecord* brush = nullptr;
  if (const ErrorCode code = brush_find(vm, style->texture, &brush, 0)) return code;
  const BitmapHandle* texture = brush->bitmap;
  int tile_w = brush->width, tile_h = brush->height;
  OwnedPlanes scaled;
  const double* m = transform ? transform->matrix : nullptr;
  // The tile is resized only for a pure scale. Turning or shearing terms in m[1] or m[2] leave it
  // at its own size, and so do factors of 1 and -1. A 64 x 64 brush with 1.5 and 0.5 becomes 96 x
  // 32.
  if (texture && m && m[1] == 0 && m[2] == 0 && (std::fabs(m[0]) != 1 || std::fabs(m[3]) != 1)) {
    tile_w = number_to_i32(std::trunc(brush->width * std::fabs(m[0])));
    tile_h = number_to_i32(std::trunc(brush->height * std::fabs(m[3])));
    // A tile scaled below one pixel paints nothing and isn't an error: a width of 4 at 0.2 gives
    // 0.8, cut to 0.
    if (tile_w < 1 || tile_h < 1) return ERR_NONE;
    BitmapHandle *b = nullptr, *no_mask = nullptr, *no_alpha = nullptr;
    const ErrorCode code = bitmap_resize(texture, nullptr, nullptr, 0, 0, nullptr, brush->width, brush->height, tile_w,
                                         tile_h, transform->smooth, 0, &b, &no_mask, &no_alpha);
    // Taken over before the result is checked, so whatever the resize produced is owned by scaled
    // on both roads. It must live until bitmap_tile has read the texture.
    scaled.take(b, no_mask, no_alpha, tile_w, tile_h);
    if (code) return code;
    texture = b;
  }
  bitmap_tile(bitmap, x, y, width, height, texture, style->tail.draw.texture_x, style->tail.draw.texture_y, tile_w,
              tile_h, 0, 0);
  return ERR_NONE;
}

