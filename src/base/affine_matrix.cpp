#include "base/affine_matrix.h"

#include <algorithm>
#include <cmath>

void make_scale_rotate_matrix(double m[4], int target_w, int target_h, int source_w, int source_h, double scale_x,
                              double scale_y, double angle, MatrixScales* scales) {
  if (target_w == 0) target_w = source_w;
  if (target_h == 0) target_h = source_h;
  double sx = scale_x, sy = scale_y;
  // An empty source has no ratio to take; its factors stand.
  if ((target_w != source_w || target_h != source_h) && source_w > 0 && source_h > 0) {
    sx = static_cast<double>(target_w) / source_w;
    sy = static_cast<double>(target_h) / source_h;
  }
  if (angle != 0) {
    const double theta = (360 - std::fmod(angle, 360.0)) * M_PI / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    m[0] = sx * c;
    m[1] = sx * s;
    m[2] = -sy * s;
    m[3] = sy * c;
  } else {
    m[0] = sx;
    m[1] = 0;
    m[2] = 0;
    m[3] = sy;
  }
  if (scales) *scales = MatrixScales{sx != sy, sx, sy};
}

void matrix_set_identity(double m[4]) {
  m[0] = 1;
  m[1] = 0;
  m[2] = 0;
  m[3] = 1;
}

void transform_box_extent(const double m[4], int w, int h, double* out_w, double* out_h, double* min_x,
                          double* min_y) {
  const double corners[4][2] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  for (int i = 0; i < 4; i++) {
    const double x = m[0] * corners[i][0] + m[2] * corners[i][1];
    const double y = m[1] * corners[i][0] + m[3] * corners[i][1];
    lo_x = i ? std::min(lo_x, x) : x;
    hi_x = i ? std::max(hi_x, x) : x;
    lo_y = i ? std::min(lo_y, y) : y;
    hi_y = i ? std::max(hi_y, y) : y;
  }
  *out_w = std::ceil(hi_x - lo_x - 0.5);
  *out_h = std::ceil(hi_y - lo_y - 0.5);
  if (min_x) *min_x = lo_x;
  if (min_y) *min_y = lo_y;
}
