// The inbuilt engine's outlines: a path stream (or a draw-library shape)
// traced into FreeType's stroker with radius 0, whose left border is then
// the path itself in 26.6, stroked further when the pass is a stroke.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <vector>

#include "pantomime/vector.h"

// An outline and, for each contour, whether its sub-path was ended open
// (those enclose no area). Owns its points.
struct VecOutline {
  FT_Outline outline{};
  std::vector<uint8_t> open_of_contour;
  bool made = false;
  VecOutline() = default;
  VecOutline(const VecOutline&) = delete;
  VecOutline& operator=(const VecOutline&) = delete;
  ~VecOutline();
  // Keeps only the contours of closed sub-paths.
  void drop_open_contours();
  FT_BBox bbox() const;
  void translate(FT_Pos dx, FT_Pos dy) { FT_Outline_Translate(&outline, dx, dy); }
};

// The FreeType stroker with its own lifetime.
struct ScopedStroker {
  FT_Stroker stroker = nullptr;
  ScopedStroker();  // none when FreeType cannot start or without memory
  ~ScopedStroker();
  ScopedStroker(const ScopedStroker&) = delete;
  ScopedStroker& operator=(const ScopedStroker&) = delete;
};

constexpr int VEC_BUILD_TRANSLATE = 0, VEC_BUILD_OUTLINE = 1;

// Mode 1 builds the stream's outline (filled, or stroked with the width)
// with dx, dy added to every absolute coordinate into out and gives the
// pen after the last record; false when none is built (a stream beginning
// with its end, no memory). Mode 0 moves the stream's absolute coordinates
// by dx, dy in place and builds nothing.
bool vec_build_outline(int mode, void* stream, const PathStyleParams* style, int32_t stroke_width, double dx,
                       double dy, int fill, double* pen_x, double* pen_y, VecOutline* out);

// The left border of a stroker that traced with radius 0 as an outline;
// open_runs lists (first contour, open) where the flag changes.
bool vec_export_left_border(FT_Stroker stroker, const std::vector<std::pair<uint32_t, bool>>& open_runs,
                            bool even_odd, VecOutline* out);
// The outline replaced by its stroke (both borders, non-zero rule): each
// contour with the open flag of its sub-path.
bool vec_stroke_outline(VecOutline* o, int64_t radius, FT_Stroker_LineCap cap, FT_Stroker_LineJoin join,
                        FT_Fixed miter_limit);

// ---- Curves shared by paths and shapes --------------------------------------
constexpr double VEC_RADIANS_PER_DEGREE = 0.017453292519943295;
class SubPathStroker;
// Traces an elliptic arc from angle a0 over span (radians, positive
// clockwise on the screen) as cubics; the pen ends at its end point. scale
// is the largest scale factor of the matrix the curve is drawn under.
void vec_trace_arc(SubPathStroker& sub, double xc, double yc, double ra, double rb, double a0, double span,
                   double scale, double* pen_x, double* pen_y);
// The signed span of an arc record from start to end (radians) in its
// direction: whole turns come off so that at most two remain.
double vec_arc_span(double a0, double a1, bool clockwise);
// A rounded box from (x1, y1) to (x2, y2) as one closed sub-path, corners
// a top-left, b bottom-left, c bottom-right, d top-right in percent.
// Returns false on a stroker error.
bool vec_trace_box(SubPathStroker& sub, double x1, double y1, double x2, double y2, const int32_t corners[4],
                   double scale, double* pen_x, double* pen_y);
// The largest scale factor of the matrix xx, yx, xy, yy (1 for none).
double vec_matrix_scale(const double* m);
