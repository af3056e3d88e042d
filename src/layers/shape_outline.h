// Outlines of the draw library's shapes as point lists: ellipses, arcs and
// pies, boxes with rounded corners, polygons and the outward offset that
// makes a polygon's border, and the turn of a point list about an anchor.
// Curves are polylines whose step angle depends on the radius, with sine and
// cosine from two tables in whole degrees, so no curve calls a
// trigonometric function.
//
// Functions that write points write at most SHAPE_POINT_CAPACITY of them and
// return the count, or SHAPE_OUT_OF_RANGE when a coordinate is not finite or
// leaves 32 bits (a wild radius or matrix): the caller answers ERR_BITMAP.
#pragma once

#include <array>
#include <cstdint>

#include "base/error_codes.h"
#include "layers/shape_record.h"

// Entry i holds the sine and the cosine of (360 - i) degrees, i = 0..360:
// sin_table[i] = -sin i°, cos_table[i] = cos i°, so with y growing
// downwards an angle runs counter-clockwise on the screen. Values within
// 1e-12 of 0, ±0.5 and ±1 are exactly those.
extern const std::array<double, 361> sin_table;
extern const std::array<double, 361> cos_table;

// The table index of a whole-degree angle: ((a mod 360) + 360) mod 360,
// except that 360 stays 360 (the end of a full turn).
int shape_angle_index(int64_t angle);

// The outline's two conversions to whole pixels: rounding half away from
// zero, and truncation toward zero. Both fail (false) for a value that is
// not finite or leaves 32 bits.
bool shape_round(double value, int32_t* out);
bool shape_trunc(double value, int32_t* out);

constexpr int SHAPE_OUT_OF_RANGE = -1;

// A shape without a transform counts as untransformed.
bool shape_is_turned(const TransformRecord* transform);
bool shape_has_corners(const ShapeRecord* shape);

// The step angle of a curve of radius r: 90° below 3, 30° below 10, 18°
// below 15, else 5°.
int ellipse_step(int64_t radius);

// The points of an ellipse or arc. Centre and radii are 16.16 fixed point
// held as doubles, angles whole degrees (start > end swaps them; they are
// brought into 0..360, a span past a full turn becomes 0..360). Points run
// from start to end in steps of step degrees, the end included; a point
// equal to the one before it is dropped. with_bounds first writes the
// bounding box of the whole (turned) ellipse as two points (minimum,
// maximum); pie closes an arc of less than a full turn through the centre.
// A matrix other than the identity turns the ellipse; the whole outline is
// then moved so that it turns about the anchor of its (2·rx + 1) x
// (2·ry + 1) box instead of its centre, or about pivot (a point of the
// outline's own frame) when one is given.
int ellipse_points(double cx, double cy, double rx, double ry, const double matrix[4], double anchor_x,
                   double anchor_y, int64_t start, int64_t end, ShapePoint* out, int step, int pie, int with_bounds,
                   const PixelPoint* pivot = nullptr);
// The same for an integer centre and radii, with the step chosen by the
// larger radius and the matrix and anchor of transform (NULL: identity).
int ellipse_points_int(ShapePoint* out, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int64_t start, int64_t end,
                       const TransformRecord* transform, int pie, int with_bounds, const PixelPoint* pivot = nullptr);

// A width x height box whose corners (percentages of half the smaller side,
// 0 counting as 1) are rounded: corner a from top to left, b from left to
// bottom, c from bottom to right, d from right to top, closed. A matrix
// other than the identity turns it about (width·anchor_x, height·anchor_y),
// or about pivot when one is given.
int rounded_box_points(ShapePoint* out, int32_t width, int32_t height, const int32_t corners[4],
                       const double matrix[4], double anchor_x, double anchor_y, const PixelPoint* pivot = nullptr);

// The outline of the shape at a given size (its own, or grown by a border):
// boxes as 5 closed points (turned later), rounded boxes, closed ellipses,
// arcs as the two bounding-box points and a pie closed through the centre,
// polygons as a copy of their vertices; no points for other kinds. Curves
// and rounded boxes are turned by the shape's matrix about its anchor of
// this size, or about pivot.
int shape_outline_points(const ShapeRecord* shape, int32_t width, int32_t height, ShapePoint* out,
                         const PixelPoint* pivot = nullptr);
// The same rounded into pixels; work holds the points before rounding.
int shape_outline_int(const ShapeRecord* shape, int32_t width, int32_t height, PixelPoint* out, ShapePoint* work,
                      const PixelPoint* pivot = nullptr);

// Turns the points by the matrix about a = (trunc(width·anchor_x),
// trunc(height·anchor_y)), or about pivot: p becomes a + trunc(M·(p - a)).
// Gives the bounds (minimum and max - min + 1); with to_origin the points
// are moved so that the minimum is (0, 0). ERR_BITMAP when a turned point
// or a size leaves 32 bits.
ErrorCode points_transform_bounds(const TransformRecord* transform, double anchor_x, double anchor_y, int32_t width,
                                  int32_t height, PixelPoint* points, int count, int to_origin, int32_t* min_x,
                                  int32_t* min_y, int32_t* out_width, int32_t* out_height,
                                  const PixelPoint* pivot = nullptr);

// 1 when the shoelace sum of the (cyclic) points is positive, else -1.
int polygon_orientation(const ShapePoint* points, int count);
// Keeps only the end points of runs of consecutive points that share their
// x or their y (the polygon read cyclically, from the start of the run
// that holds the last point); returns the count written to out.
int polygon_drop_axis_runs(const ShapePoint* points, ShapePoint* out, int count);
// Grows a closed polygon outwards by distance, in place: each vertex moves
// along the bisector of its edges, by at most 4·distance. Duplicates and
// the closing point are dropped first. Fewer than 3 distinct vertices, or
// any straight vertex, give the bounding box grown by distance (4 points).
// scratch holds SHAPE_POINT_CAPACITY points. Returns the new count.
int polygon_offset(ShapePoint* points, double distance, int count, ShapePoint* scratch);
