// The geometry pass of a shape: from a ShapeRecord and its style copy, the
// shape's outline and its border's outline as pixel lists, and the sizes
// and offsets of shape, border and shadow inside the bitmap that holds
// them, with the bitmap's place on the output. Also which coverage path a
// shape takes (shape_line_based), and the scratch point buffers a render
// works in.
//
// Frames. The shape's own frame has the untransformed shape at (0, 0) ..
// (width - 1, height - 1) with the requested position (x, y) at its
// origin; a transform turns the shape about its anchor point
// (trunc(width·anchor_x), trunc(height·anchor_y)) there, and the border
// turns about that same point. After the pass:
//   - the shape outline lies in its own coverage, whose top-left is
//     (shape_off_x, shape_off_y) inside the bitmap;
//   - the border outline lies in the border's coverage (border_w x
//     border_h), drawn at the top and left shadow margins;
//   - the shadow is the border's coverage (or the shape's, without a
//     border) drawn at the bottom and right shadow margins;
//   - the bitmap is total_w x total_h at (draw_x, draw_y) on the output.
// Every size stays within the bitmap ceiling (2^31 - 1 bytes of 32-bit
// pixels) and every position within 32 bits, or the pass fails with
// ERR_BITMAP before anything is allocated.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"

struct VmState;

// One render's point buffers, SHAPE_POINT_CAPACITY points each.
struct ShapeScratch {
  PixelPoint outline[SHAPE_POINT_CAPACITY];
  PixelPoint outline_copy[SHAPE_POINT_CAPACITY];
  PixelPoint border[SHAPE_POINT_CAPACITY];
  ShapePoint work[SHAPE_POINT_CAPACITY];          // outlines before rounding
  ShapePoint grown[SHAPE_POINT_CAPACITY];         // a polygon's border as it grows
  ShapePoint grow_scratch[SHAPE_POINT_CAPACITY];  // its simplification and per-vertex moves
};

// A set from the library's pool (made on first need, kept for reuse: a
// warm render allocates nothing), or NULL when out of memory. A render may
// start another one (a layer's border) while it holds its set.
ShapeScratch* shape_scratch_take();
void shape_scratch_give_back(ShapeScratch* scratch);
// Frees the pool (library shutdown); every set must have been given back.
void shape_scratch_free_all();

class ShapeScratchLease {
 public:
  ShapeScratchLease() : scratch_(shape_scratch_take()) {}
  ~ShapeScratchLease() { shape_scratch_give_back(scratch_); }
  ShapeScratchLease(const ShapeScratchLease&) = delete;
  ShapeScratchLease& operator=(const ShapeScratchLease&) = delete;
  ShapeScratch* get() const { return scratch_; }

 private:
  ShapeScratch* scratch_;
};

// The outlines of one pass; the points live in the scratch set.
struct ShapeGeometry {
  PixelPoint* outline;
  int32_t outline_count;
  int32_t outline_w, outline_h;  // the shape outline's size
  PixelPoint* border;
  int32_t border_count;
};

// Which rule picks the coverage path: a shape drawn by a command, or the
// border the layer system draws around a shape layer.
enum ShapeLineRule { SHAPE_RULE_DRAW = 0, SHAPE_RULE_BORDER = 1 };

// 1 when the shape's coverage comes from its point lists, 0 for the vector
// engine's coverage (or a plain box's fills). Smooth curves need a modern
// applet (version 6.0 or later, LegacyControl "linebasedshapes" 0), the
// ANTIALIAS bit and an installed vector engine; polygons are always
// line-based. A drawn box is line-based when it has corners, is turned, is
// a FILLNONE box wider than one pixel, or is anti-aliased, except that a
// modern anti-aliased box with corners is smooth. A border is line-based
// except for modern anti-aliased rounded boxes and curves.
uint32_t shape_line_based(VmState* vm, const ShapeRecord* shape, ShapeLineRule rule = SHAPE_RULE_DRAW);

// The geometry pass: reads kind, size, radii, angles, corners, vertices,
// line_based, x, y, the style copy (fill type, form bits, border and
// shadow: only for filled shapes) and the transform; fills has_border ..
// antialias, border_x .. total_h and *out. A shape that is not line-based
// (and not a plain box) is measured by the vector engine. ERR_WRONGUSAGE
// for a record that no command makes (a size below 1, too many vertices,
// no style), ERR_BITMAP for sizes past the ceiling.
ErrorCode shape_geometry(ShapeRecord* shape, ShapeScratch* scratch, ShapeGeometry* out);

// What the renderer adds for its pen after the pass: a line-based shape
// grows by 5 with anti-aliasing and moves 2 up and left; a line-based
// FILLNONE shape of line width w >= 2 grows its bitmap, shape and border by
// w and moves every outline point by w / 2; every FILLNONE shape with
// w > 1 then moves up and left by w / 2. ERR_BITMAP past the ceiling.
ErrorCode shape_pen_layout(ShapeRecord* shape, ShapeGeometry* geometry);
