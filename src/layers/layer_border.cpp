/*
 * Builds the border picture and the shadow plane of a layer state and works out where both lie.
 * layer_build_border chooses between the kind's own routine, the shape renderer and the generic
 * border, then applies the colour's opacity and last the shape filters. layer_ensure_border moves
 * the result into the state, where border_bitmap marks it as built. The shadow functions ask for
 * the border first, because the shadow is cast by the border when there is one and by the object
 * otherwise. Border offsets count leftwards and upwards, so they are subtracted from the drawn
 * position.
 */
#include "layers/layer_border.h"

#include <algorithm>
#include <cmath>

#include "core/args/number_convert.h"
#include "layers/draw_style.h"
#include "layers/filter_chain.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/object_effects.h"
#include "layers/shape_coverage.h"
#include "layers/shape_geometry.h"
#include "layers/shape_raster.h"
#include "layers/shape_vector.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/formats/image_memory.h"
#include "pixel/geometry/transform_bounds.h"

namespace {

bool is_text_kind(int kind) { return kind == OBJ_TEXTOBJECT || kind == OBJ_TEXTOUT || kind == OBJ_PRINT; }
// The shapes whose border follows their own outline (a line's is generic).
bool has_shape_border(int kind)
{
  return kind == OBJ_BOX || kind == OBJ_CIRCLE || kind == OBJ_ELLIPSE || kind == OBJ_POLYGON || kind == OBJ_ARC;
}
bool shows_bitmap(int kind) { return is_bitmap_layer_kind(kind) || kind == OBJ_ANIM; }
bool fits_i32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The blur radius in whole pixels, clamped as shadow_alpha_new clamps it.
int64_t radius_pixels(double radius) { return std::max(0, number_to_i32(std::clamp(radius, 0.0, 1e6))); }

// Clears the record as well, so that layer_border_render and layer_build_border can both clean up
// after the same failure without freeing anything twice.
void picture_free(LayerBorderPicture* p)
{
  bitmap_free(p->bitmap);
  plane_free(p->mask);
  plane_free(p->alpha);
  *p = LayerBorderPicture{};
}

// The matrix the state's pixels were drawn with: none for a base state of
// its own, the layer's for the transformed state, scaled for a
// display-scaled one.
void state_matrix(const pmLayer* l, const LayerState* st, double m[4])
{
  // When base and transformed are the same state, its pixels count as transformed and the layer's
  // matrix applies.
  const bool own_base = st == l->base && l->base != l->transformed;
  for (int i = 0; i < 4; i++) m[i] = own_base ? (i == 0 || i == 3) : l->transform.matrix[i];
  double fx = 1, fy = 1;
  layer_state_factors(l, st, &fx, &fy);
  // The display factors are folded into the matrix: an identity at factors 2 and 1.5 becomes {2,
  // 0, 0, 1.5}, which no longer passes is_identity, so border sizes get scaled too.
  m[0] *= fx, m[2] *= fx;
  m[1] *= fy, m[3] *= fy;
}

bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// ---- The generic border -------------------------------------------------------------------------

// The picture grown by t on every side in the colour: through the hardened
// outline of its mask or alpha plane, or the whole rectangle.
ErrorCode generic_border(VmState* s, const pmLayer* l, LayerState* st, uint32_t colour, int size,
                         LayerBorderPicture* out)
{
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, st, 0, 0, -1, &px)) return code;
  const int w = st->drawn_width, h = st->drawn_height;
  double m[4];
  state_matrix(l, st, m);
  // Without a transform the size is used as it is, e.g. a 100 x 50 picture with size 5 gives 110 x
  // 60. Otherwise the border grows with the matrix.
  const int t = is_identity(m) ? size : border_size_transformed(m, w, h, size);
  const int64_t bw = int64_t{w} + 2 * int64_t{t}, bh = int64_t{h} + 2 * int64_t{t};
  // Checked on the 64-bit sums before they are narrowed for bitmap_new. An INT32_MAX from
  // border_size_transformed also ends here.
  if (t < 0 || !image_argb_fits(bw, bh) || bw < 1 || bh < 1) return ERR_BITMAP;
  BitmapHandle* bitmap = bitmap_new(static_cast<int>(bw), static_cast<int>(bh), 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  // Painted fully opaque. The colour's top byte is dropped here and applied later by
  // layer_build_border.
  bitmap_fill_rect(bitmap, 0, 0, static_cast<int>(bw), static_cast<int>(bh), 0xFF000000u | (colour & 0xFFFFFF));
  BitmapHandle* alpha = nullptr;
  // With neither plane alpha stays null and the border is the whole rectangle.
  if (px.mask || px.alpha) {
    // Filtered planes are read from their origin, unfiltered ones from the state's position in its
    // source.
    const int sx = px.filtered ? 0 : state_source_x(static_cast<int>(l->kind), st);
    const int sy = px.filtered ? 0 : state_source_y(static_cast<int>(l->kind), st);
    // The shadow blur does the growing, with radius t and a sigma of a third of it: t = 6 gives
    // sigma 2. The plane comes out t larger on every side, matching the bitmap.
    alpha = shadow_alpha_new(px.alpha, px.mask, sx, sy, w, h, t, t / 3.0, 255, 1, size > 3);
    if (!alpha) {
      bitmap_free(bitmap);
      return ERR_ALLOCALPHA;
    }
  }
  *out = LayerBorderPicture{t, t, static_cast<int>(bw), static_cast<int>(bh), bitmap, nullptr, alpha};
  return ERR_NONE;
}

// ---- Shape borders ------------------------------------------------------------------------------

// What a shape border is drawn from: the record, its style and its matrix.
struct BorderShape {
  ShapeRecord record{};
  FillStyle style{};
  TransformRecord transform{};
};

// The layer's shape (or a box of a bitmap layer's base size) as a record
// at the origin under the state's matrix.
void shape_of(const pmLayer* l, const LayerState* st, BorderShape* b)
{
  ShapeRecord& r = b->record;
  b->transform = l->transform;
  state_matrix(l, st, b->transform.matrix);
  b->transform.anchorx = l->anchor_x;
  b->transform.anchory = l->anchor_y;
  // The record points into its own BorderShape, so b must stay where it is and must not be copied
  // while the record is in use.
  r.transform = &b->transform;
  r.style = &b->style;
  // The untransformed base size, since the matrix set above already carries the turn and the
  // display scale.
  r.width = l->base->width;
  r.height = l->base->height;
  r.clockwise = 1;
  r.angle_end = 360;
  // Kinds without a shape border become a filled, anti-aliased box. They must leave before the
  // cast below, which holds only for states of shape layers.
  if (!has_shape_border(static_cast<int>(l->kind))) {
    r.kind = OBJ_BOX;
    b->style.fill_type = FILLCOLOR;
    b->style.form_flags = FORM_ANTIALIAS;
    b->style.tail.draw.line_width = 1;
    return;
  }
  const auto* shape = reinterpret_cast<const ShapeLayerState*>(st);
  r.kind = static_cast<int32_t>(l->kind);
  b->style = shape->style;
  // Leaves the bare shape, without its own edge or shadow. layer_border_render sets FORM_EDGE
  // again on the border's copy only.
  b->style.form_flags &= ~(FORM_EDGE | FORM_SHADOW);
  r.color = shape->colour;
  r.radius_x = shape->geometry.radius_a;
  r.radius_y = shape->geometry.radius_b;
  r.angle_start = number_to_i32(shape->geometry.start_angle);
  r.angle_end = number_to_i32(shape->geometry.end_angle);
  r.clockwise = shape->geometry.clockwise ? 1 : 0;
  std::copy(shape->geometry.corners, shape->geometry.corners + 4, r.corners);
  // Borrowed from the state, not copied.
  r.vertices = reinterpret_cast<ShapePoint*>(shape->vertices);
  r.vertex_count = shape->vertex_count;
}

// The border picture of a line-based shape: the colour through the
// coverage of its grown outline (filled) or of its outline drawn wide.
ErrorCode points_border(ShapeRecord* r, const ShapeGeometry& g, uint32_t colour, LayerBorderPicture* out)
{
  // shape_of sets the fill and anti-aliasing in the style only. The record's own fields, like the
  // total size read below, are filled in by place, which must have run.
  const bool filled = r->fill_type != FILLNONE, antialias = r->antialias;
  // An arc's outlines open with the two corners of its bounding box.
  const int skip = r->kind == OBJ_ARC ? 2 : 0;
  const PixelPoint* from = filled ? g.border : g.outline;
  // The floor of 0 covers an outline with fewer points than the two skipped ones.
  const int n = std::max((filled ? g.border_count : g.outline_count) - skip, 0);
  // Coverage frame: the border's at the picture's origin, the shape's at its offset.
  const int dx = (filled ? 0 : r->shape_off_x) + (antialias ? 2 : 0);
  const int dy = (filled ? 0 : r->shape_off_y) + (antialias ? 2 : 0);
  PixelPoint points[SHAPE_POINT_CAPACITY];
  // Moves the points into the coverage frame. An anti-aliased picture has a margin of 2 pixels, so
  // a border point at (0, 0) lands on (2, 2).
  for (int i = 0; i < n; i++) points[i] = PixelPoint{from[i + skip].x + dx, from[i + skip].y + dy};
  const int w = r->total_w, h = r->total_h;
  ScopedCoverage coverage;
  if (ErrorCode code = coverage.create(w, h)) return code;
  if (n > 0) {
    // Thickness 0 goes with the filled outline, which is already grown by the border. An unfilled
    // shape is stroked with the widened line set by layer_border_render.
    const int thickness = filled ? 0 : r->style->tail.draw.line_width;
    if (ErrorCode code = coverage_stop(cv_draw_points(coverage.get(), points, n, antialias, thickness))) return code;
  }
  BitmapHandle* bitmap = bitmap_new(w, h, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_fill_rect(bitmap, 0, 0, w, h, 0xFF000000u | (colour & 0xFFFFFF));
  *out = LayerBorderPicture{0, 0, w, h, bitmap, nullptr, nullptr};
  if (antialias) {
    // Anti-aliased coverage keeps its levels in an alpha plane, while hard coverage becomes a
    // mask. On failure the bitmap is already in out, where layer_border_render frees it.
    if (!(out->alpha = alpha_plane_new(w, h, 1, nullptr, 0))) return ERR_ALLOCALPHA;
    alpha_copy(coverage->plane, 0, 0, out->alpha, 0, 0, w, h, ALPHA_COPY, 0);
  } else {
    if (!(out->mask = mask_new(bitmap, w, h, 1, nullptr, 0))) return ERR_ALLOCMASK;
    alpha_to_mask(coverage->plane, 0, 0, out->mask, 0, 0, w, h, MASKVANILLACOPY);
  }
  return ERR_NONE;
}

// The border picture of a smooth shape: the vector engine's coverage of it.
ErrorCode smooth_border(ShapeRecord* r, uint32_t colour, LayerBorderPicture* out)
{
  ScopedCoverage coverage;
  const bool filled = r->fill_type != FILLNONE;
  // A filled shape is passed the border size and no extent of its own, an unfilled one its extent
  // and no border, as its line width already holds the border.
  if (ErrorCode code = shape_vector_coverage(shape_vector_engine(), r, filled ? r->border_size : 0,
                                             filled ? 0 : r->shape_w, filled ? 0 : r->shape_h, &coverage))
    return code;
  const int w = coverage->width, h = coverage->height;
  BitmapHandle* bitmap = bitmap_new(w, h, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  bitmap_fill_rect(bitmap, 0, 0, w, h, 0xFF000000u | (colour & 0xFFFFFF));
  *out = LayerBorderPicture{0, 0, w, h, bitmap, nullptr, alpha_plane_new(w, h, 1, nullptr, 0)};
  if (!out->alpha) return ERR_ALLOCALPHA;
  alpha_copy(coverage->plane, 0, 0, out->alpha, 0, 0, w, h, ALPHA_COPY, 0);
  return ERR_NONE;
}

// Where the pass and the pen put the record's picture.
ErrorCode place(VmState* s, ShapeRecord* r, ShapeScratch* scratch, ShapeGeometry* g, int64_t* x, int64_t* y)
{
  // The order matters: line_based is settled before the geometry is computed, the pen layout works
  // on that geometry, and draw_x and draw_y are read last.
  r->line_based = shape_line_based(s, r, SHAPE_RULE_BORDER);
  ErrorCode code = shape_geometry(r, scratch, g);
  if (!code) code = shape_pen_layout(r, g);
  *x = r->draw_x, *y = r->draw_y;
  return code;
}

}  // namespace

// Only the left edges are compared, so one number serves all four sides. For width 100 and size 5
// an identity gives 5 - 0 = 5; at double scale about the common centre 55 the edges are -45 and
// -55, giving 10.
int border_size_transformed(const double m[4], int width, int height, int size)
{
  const int64_t ow = int64_t{width} + 2 * int64_t{size}, oh = int64_t{height} + 2 * int64_t{size};
  if (!fits_i32(ow) || !fits_i32(oh)) return INT32_MAX;
  int outer = 0, inner = 0;
  transform_bounds(0, 0, static_cast<int>(ow), static_cast<int>(oh), 0.5, 0.5, m, &outer, nullptr, nullptr, nullptr);
  transform_bounds(size, size, width, height, 0.5, 0.5, m, &inner, nullptr, nullptr, nullptr);
  return clamp_i32(int64_t{inner} - outer);
}

ErrorCode layer_border_render(VmState* s, const pmLayer* l, const LayerState* st, uint32_t colour, int size,
                              LayerBorderPicture* out)
{
  *out = LayerBorderPicture{};
  // The same shape is set up twice: once plain, only to learn where the renderer puts it, and once
  // with the border, which gets drawn.
  BorderShape shape, border;
  shape_of(l, st, &shape);
  shape_of(l, st, &border);
  if (border.style.fill_type != FILLNONE) {
    // A filled shape is drawn as a solid with an edge of the border's size, whatever its own fill
    // was. Only the coverage of this solid is used.
    border.style.form_flags |= FORM_EDGE;
    border.style.fill_type = FILLCOLOR;
    border.style.tail.draw.border_size = size;
    border.style.tail.draw.border_color = colour;
  } else {
    // Doubled in 64 bits and capped, because a large size would overflow an int.
    const int64_t twice = std::min<int64_t>(2 * int64_t{size}, INT32_MAX);
    const int wide = border_size_transformed(border.transform.matrix, border.record.width, border.record.height,
                                             static_cast<int>(twice));
    // Replaces the shape's own line width rather than adding to it: size 3 without a transform
    // gives a line of 6, and size 0 still gives 2.
    border.style.tail.draw.line_width = std::max(wide, 2);
  }
  ShapeScratchLease lease;
  if (!lease.get()) return ERR_MEM;
  // Where the shape's own picture lies, drawn with its pen.
  ShapeGeometry g;
  int64_t shape_x = 0, shape_y = 0, border_x = 0, border_y = 0;
  // Both calls share the scratch and g, so the border must come second: its geometry is the one
  // drawn below, and of the plain shape only the position is kept.
  ErrorCode code = place(s, &shape.record, lease.get(), &g, &shape_x, &shape_y);
  if (!code) code = place(s, &border.record, lease.get(), &g, &border_x, &border_y);
  if (code) return code;
  ShapeRecord* r = &border.record;
  // The vector engine is used only for shapes that are not line-based, and only when there is one.
  // Everything else is drawn from points.
  code = r->line_based || !shape_vector_engine() ? points_border(r, g, colour, out) : smooth_border(r, colour, out);
  if (code) {
    picture_free(out);
    return code;
  }
  // With the shape at 10 and its bordered picture at 5 the offset is 5, the reach of the border to
  // the left.
  out->x = clamp_i32(shape_x - border_x);
  out->y = clamp_i32(shape_y - border_y);
  return ERR_NONE;
}

ErrorCode layer_build_border(VmState* s, const pmLayer* l, LayerState* st, uint32_t colour, int size,
                             LayerBorderPicture* out)
{
  *out = LayerBorderPicture{};
  const int kind = static_cast<int>(l->kind);
  const LayerKindOps* ops = layer_kind_ops(kind);
  ErrorCode code;
  // Text with a border of 8 pixels or more is left to the branches below.
  if ((is_text_kind(kind) && size < 8) || kind == OBJ_VECTORPATH) {
    code = ops && ops->border ? ops->border(s, const_cast<pmLayer*>(l), st, colour, size, out) : ERR_WRONGUSAGE;
  } else if (has_shape_border(kind)) {
    code = layer_border_render(s, l, st, colour, size, out);
  } else {
    // A turned plain rectangle gets the outline of its turned box.
    LayerPixels base;
    const double* m = l->transform.matrix;
    // Off-diagonal elements mean a turn or a shear. The base bitmap is looked up only then, and it
    // must have neither mask nor alpha, since the box would ignore them. A failed lookup falls
    // back to the generic border, which reports its own errors.
    if (shows_bitmap(kind) && (m[1] != 0 || m[2] != 0) &&
        layer_source_bitmaps(s, l, l->base, 0, 0, -1, &base) == ERR_NONE && !base.mask && !base.alpha) {
      code = layer_border_render(s, l, st, colour, size, out);
      // The box was placed with the anti-aliasing margin the turned bitmap lacks.
      out->x += 2, out->y += 2;
    } else {
      code = generic_border(s, l, st, colour, size, out);
    }
  }
  if (code) {
    picture_free(out);
    return code;
  }
  // The opacity of the colour's top byte.
  const int opacity = 255 - static_cast<int>(colour >> 24);
  // The top byte is a transparency: 0x80FF0000 gives 255 - 128 = 127, and a top byte of 0 needs no
  // work.
  if (opacity != 255) {
    if (out->alpha) {
      alpha_copy_scaled(out->alpha, out->alpha, out->height, opacity);
    } else {
      // A mask can't hold partial opacity, so an alpha plane takes its place, made from the mask
      // or filled evenly when there is none. The mask is freed only after it has been read.
      BitmapHandle* alpha = alpha_plane_new(out->width, out->height, 1, nullptr, 0);
      if (!alpha) {
        picture_free(out);
        return ERR_ALLOCALPHA;
      }
      if (out->mask)
        mask_to_alpha(out->mask, 0, 0, alpha, 0, 0, out->width, out->height, static_cast<uint8_t>(opacity));
      else
        alpha_fill_rect(alpha, 0, 0, out->width, out->height, static_cast<uint8_t>(opacity));
      plane_free(out->mask);
      out->mask = nullptr;
      out->alpha = alpha;
    }
  }
  // Runs last, once the planes are final, so that picture and outline are moved together.
  if (l->shape_filters) filters_apply(l->filters, out->bitmap, out->mask, out->alpha, out->width, out->height, 1);
  return ERR_NONE;
}

ErrorCode layer_ensure_border(VmState* s, const pmLayer* l, LayerState* st)
{
  // A state that already has a border keeps it, even if colour or size have changed since. Without
  // a VM state nothing is built and this is no error.
  if (!l->border_on || st->border_bitmap || !s) return ERR_NONE;
  LayerBorderPicture b;
  // A failure leaves the state untouched, so the next call tries again.
  if (ErrorCode code = layer_build_border(s, l, st, l->border_color, l->border_size, &b)) return code;
  // The state takes over the planes from here on.
  st->border_bitmap = b.bitmap, st->border_mask = b.mask, st->border_alpha = b.alpha;
  st->border_x = b.x, st->border_y = b.y, st->border_width = b.width, st->border_height = b.height;
  return ERR_NONE;
}

LayerRect layer_border_rect(const LayerState* st)
{
  // A picture drawn at 50 with a reach of 5 has its border at 45.
  return LayerRect{clamp_i32(int64_t{st->drawn_x} - st->border_x), clamp_i32(int64_t{st->drawn_y} - st->border_y),
                   st->border_width, st->border_height};
}

LayerRect layer_shadow_rect(VmState* s, const pmLayer* l, LayerState* st)
{
  LayerRect from{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
  // If the border can't be built, the shadow is placed around the drawn picture instead of
  // failing.
  if (l->border_on && layer_ensure_border(s, l, st) == ERR_NONE && st->border_bitmap) from = layer_border_rect(st);
  const int64_t r = radius_pixels(l->shadow_radius);
  // Radius 4 turns x = 50, width = 100 into x = 46, width = 108.
  int64_t x = int64_t{from.x} - r, y = int64_t{from.y} - r;
  const int64_t w = int64_t{from.width} + 2 * r, h = int64_t{from.height} + 2 * r;
  double fx = 1, fy = 1;
  layer_state_factors(l, st, &fx, &fy);
  // Cut towards zero: a size of 5 at factor 1.5 moves the shadow by 7.
  const int64_t dx = number_to_i32(std::trunc(l->shadow_size * fx));
  const int64_t dy = number_to_i32(std::trunc(l->shadow_size * fy));
  // Directions run clockwise in eighths from 0, straight up. Diagonals move by the full distance
  // on both axes, and other values leave the shadow centred.
  switch (l->shadow_direction) {
    case 0: y -= dy; break;
    case 1: y -= dy, x += dx; break;
    case 2: x += dx; break;
    case 3: y += dy, x += dx; break;
    case 4: y += dy; break;
    case 5: y += dy, x -= dx; break;
    case 6: x -= dx; break;
    case 7: y -= dy, x -= dx; break;
    default: break;
  }
  // The far edges are tested as well, so callers can add position and size without overflow.
  if (!fits_i32(x) || !fits_i32(y) || !fits_i32(w) || !fits_i32(h) || !fits_i32(x + w) || !fits_i32(y + h))
    return LayerRect{};
  return LayerRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

ErrorCode layer_ensure_shadow(VmState* s, const pmLayer* l, LayerState* st)
{
  // An existing plane is kept, so changes of colour, radius or fade show only after it has been
  // dropped.
  if (st->shadow_alpha) return ERR_NONE;
  int level = 255 - static_cast<int>(l->shadow_color >> 24);
  // A fade of 0 means none, and 1 gives level 0. With top byte 64 the level is 191, and a fade of
  // 128 makes it 127 / 255 * 191, cut to 95.
  if (l->shadow_fade) level = static_cast<int>(std::trunc((l->shadow_fade - 1) / 255.0 * level));
  // The result is ignored on purpose of the test below: without a border bitmap the object's own
  // planes cast the shadow.
  if (l->border_on) layer_ensure_border(s, l, st);
  if (st->border_bitmap) {
    st->shadow_alpha = shadow_alpha_new(st->border_alpha, st->border_mask, 0, 0, st->border_width,
                                        st->border_height, l->shadow_radius, l->shadow_sigma, level, 0, 0);
  } else {
    LayerPixels px;
    if (ErrorCode code = layer_source_bitmaps(s, l, st, 1, 1, -1, &px)) return code;
    const int sx = px.filtered ? 0 : state_source_x(static_cast<int>(l->kind), st);
    const int sy = px.filtered ? 0 : state_source_y(static_cast<int>(l->kind), st);
    st->shadow_alpha = shadow_alpha_new(px.alpha, px.mask, sx, sy, st->drawn_width, st->drawn_height,
                                        l->shadow_radius, l->shadow_sigma, level, 0, 0);
  }
  return st->shadow_alpha ? ERR_NONE : ERR_ALLOCALPHA;
}
