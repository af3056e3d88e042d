// 2x2 transform matrices {a, b, c, d} (TransformRecord's m00, m01, m10, m11):
// a point (x, y) maps to (a x + c y, b x + d y). Every matrix that scales and
// turns a picture comes from make_scale_rotate_matrix, so that the same angle
// always gives the same bytes: the bitmap layer recognises quarter and half
// turns by comparing matrices byte for byte.
#pragma once

#include <cstdint>

struct MatrixScales {
  int32_t non_uniform;  // the two scales differ
  double x, y;          // the scales before the turn
};

// A target size of 0 means the source size. When the target equals the
// source size the scales are scale_x and scale_y, otherwise target / source
// on each axis. A non-zero angle (degrees) turns by
// theta = (360 - fmod(angle, 360)) degrees: a = sx cos, b = sx sin,
// c = -sy sin, d = sy cos. scales may be NULL.
void make_scale_rotate_matrix(double m[4], int target_w, int target_h, int source_w, int source_h, double scale_x,
                              double scale_y, double angle, MatrixScales* scales);
void matrix_set_identity(double m[4]);

// The box of the corners (0, 0), (w, 0), (w, h), (0, h) mapped by m:
// width = ceil(max_x - min_x - 0.5), height likewise, and the minima. The
// sizes stay doubles (they may be huge or not finite for a wild matrix);
// callers check them before they become ints.
void transform_box_extent(const double m[4], int w, int h, double* out_w, double* out_h, double* min_x,
                          double* min_y);
