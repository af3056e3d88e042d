// The shape renderer: a ShapeRecord that a draw command (or the layer
// system) filled becomes pixels. The record builders fill a fresh record
// for a box, an ellipse or circle, an arc or a polygon and hand it to
// shape_render, which resolves the position, takes a private copy of the
// draw style, scales the outline width and shadow by the transform, runs
// the geometry pass (shape_geometry.h) and has the coverage made:
//   - line-based shapes from their point lists (shape_render_points):
//     OpenCV coverage of the outline, the border and the shadow;
//   - plain boxes and the vector engine's smooth curves
//     (shape_render_smooth): rectangle fills or the engine's coverage; a
//     plain box may go straight into the output (shape_box.h);
// then the picture, with its mask or alpha plane, is blitted into the
// current output through the central blit.
//
// The picture of a shape is a colour bitmap of the shape's total size
// (shape, border and shadow) with exactly one of an alpha plane (when
// anti-aliasing or any transparency is in play) or a mask.
//
// Colours are 0xTTRRGGBB with the top byte a transparency (0 opaque, 255
// invisible); the style's border and shadow colours likewise.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/object_effects.h"
#include "layers/raster_polygon.h"
#include "layers/shape_record.h"

struct VmState;
struct FillStyle;
struct TransformRecord;
struct ObjectAttributes;
struct LayerState;
struct BitmapHandle;

// Render flags of shape_render and draw_line.
enum : uint32_t {
  SHAPE_NO_BLIT = 1,      // only the layer is wanted
  SHAPE_ADDED_LAYER = 2,  // set by the renderer when it adds the layer
  SHAPE_REPLACE = 8,      // replaces the layer layer_ref names
  SHAPE_RERENDER = 0x10,  // the result becomes an existing layer's content
};

// ---- Record builders ------------------------------------------------------------------------
// Each fills a zeroed record (style: the draw style the shape copies;
// transform NULL: identity with anchor 0, 0; attributes may be NULL) and
// renders it. The layer system re-renders with SHAPE_RERENDER and the
// layer's state; commands pass 0 and NULL. Widths, heights and radii below
// 1 are ERR_WRONGUSAGE.
ErrorCode shape_build_box(VmState* vm, uint32_t layer_ref, LayerState* layer_state, const FillStyle* style, int x,
                          int y, int width, int height, uint32_t color, const int32_t corners[4],
                          TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags);
// Each corner percentage (of half the box's smaller side) into 0..100;
// the box builder clamps its corners so.
void clamp_corner_percents(int32_t corners[4]);
// kind OBJ_CIRCLE or OBJ_ELLIPSE: a shape of (2·xradius + 1) x (2·yradius + 1).
ErrorCode shape_build_ellipse(VmState* vm, uint32_t layer_ref, LayerState* layer_state, const FillStyle* style,
                              int kind, int x, int y, int xradius, int yradius, uint32_t color,
                              TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags);
// A pie from start to end degrees (clockwise from 3 o'clock) running
// clockwise or not; negative angles are ERR_WRONGUSAGE, equal ones draw
// nothing.
ErrorCode shape_build_arc(VmState* vm, uint32_t layer_ref, LayerState* layer_state, const FillStyle* style, int x,
                          int y, int xradius, int yradius, int start, int end, uint32_t color, int clockwise,
                          TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags);
// count vertices (closing point included, at most SHAPE_MAX_VERTICES)
// moved to the origin, width x height their bounding box; the record
// points at them while it renders.
ErrorCode shape_build_polygon(VmState* vm, uint32_t layer_ref, LayerState* layer_state, const FillStyle* style,
                              int x, int y, int width, int height, ShapePoint* points, int count, uint32_t color,
                              TransformRecord* transform, ObjectAttributes* attributes, uint32_t flags);

// The renderer. With layers off: prepares a selected target, resolves x
// and y as special positions, renders, applies the anchor, the filters and
// the transparency of the attributes and blits into the current output.
// With layers on the shape becomes a layer (shape_layers.h): its border,
// shadow, thick outline and colour transparency move into the attributes
// as the layer's effects, and a transform is left to the layer system (the
// shape is drawn untransformed first); a plain layer in front is then
// shown. SHAPE_REPLACE rebuilds the matrix and puts the new layer in place
// of the layer at position layer_ref; SHAPE_RERENDER draws the shape with
// its matrix into the current state of that layer. Allocation failures
// are ERR_BITMAP, ERR_ALLOCALPHA, ERR_ALLOCMASK or ERR_MEM with everything
// of the render freed and the output untouched; the texture brush's lookup
// errors are passed up.
ErrorCode shape_render(VmState* vm, ShapeRecord* shape, uint32_t flags);

// ---- The coverage paths ------------------------------------------------------------------------
// Both take a record after the geometry pass and the pen layout and fill
// *out with the picture (out->width, out->height its total size).
//
// Line-based shapes: outline and border are the pass's point lists in the
// coverage frames of shape and border; left .. bottom the shadow margins.
ErrorCode shape_render_points(VmState* vm, ShapeRecord* shape, PixelPoint* outline, int count, PixelPoint* border,
                              int border_count, int left, int top, int right, int bottom, int border_w, int border_h,
                              OwnedPlanes* out);
// Plain boxes and smooth curves. (x, y) is the picture's place on the
// output, box_w x box_h the box with its border. ERR_USERABORT: a plain
// box went straight into the output (box_draw_direct) and nothing is made.
ErrorCode shape_render_smooth(VmState* vm, ShapeRecord* shape, int x, int y, int total_w, int total_h, int left,
                              int top, int box_w, int box_h, int right, int bottom, int shadow_size, int border_size,
                              OwnedPlanes* out);

// The vector engine's coverage of a smooth shape (border 0) or of its
// border (border: the border size), made at width x height, or at the size
// the engine measures when either is below 1. ERR_MEM.
class ScopedCoverage;
struct ShapeVectorEngine;
ErrorCode shape_vector_coverage(const ShapeVectorEngine* engine, const ShapeRecord* s, int border, int width,
                                int height, ScopedCoverage* out);

// ---- Composition ----------------------------------------------------------------------------------
// Shadow, border and shape laid into a fresh picture and its alpha plane
// through their coverages (alpha planes): the shadow (the border's coverage,
// or the shape's without a border) at (right, bottom), the border at
// (left, top), the shape at (shape_x, shape_y), painted with the colour or
// the fill bitmap's pixels (read at the coverage's positions). The first
// piece is set wherever its coverage is non-zero and its alpha copied
// (scaled by 255 - transparency); what follows is blended over it,
// combining the alpha plane at its level. A transparent shape over a
// border first clears its coverage out of the alpha plane; a shape of
// transparency 255 ends there.
struct ShapeComposition {
  const BitmapHandle* shape;   // shape_w x shape_h
  const BitmapHandle* border;  // border_w x border_h, NULL without a border
  BitmapHandle* bitmap;        // total_w x total_h
  BitmapHandle* alpha;
  int has_shadow, has_border;
  int left, top, shape_x, shape_y, right, bottom;
  int border_w, border_h, shape_w, shape_h, total_w, total_h;
  uint32_t colour, shadow_colour, border_colour;  // 0xRRGGBB
  int shadow_transp, border_transp, shape_transp;
  const BitmapHandle* fill;  // or NULL
};
void blit_shape_with_shadow_border(const ShapeComposition& c);

// Tiles the style's texture brush (found through brush_find: its error is
// returned) over the rectangle from the style's texture offsets. A
// transform that is a pure scale other than (±1, ±1) tiles the brush
// scaled by |m0|, |m3| first (a scaled size below 1 draws nothing).
ErrorCode fill_rect_with_texture(VmState* vm, BitmapHandle* bitmap, int x, int y, int width, int height,
                                 const FillStyle* style, const TransformRecord* transform);
