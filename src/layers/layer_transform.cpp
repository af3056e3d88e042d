#include "layers/layer_transform.h"

#include <algorithm>
#include <cmath>

#include "core/events/draw_attrs.h"
#include "layers/shape_outline.h"

namespace {

int sign_of(double v) { return std::fabs(v) < 1e-9 ? 0 : (v > 0 ? 1 : -1); }

// Whether some whole degree of the tables fits a row of the matrix: its
// cosine has the sign of the row's diagonal element, and m00 sin - m01 cos
// (first row) or m11 sin + m10 cos (second row) vanishes, which is m00 / cos
// = m01 / sin and -m10 / sin = m11 / cos without dividing by zero.
bool row_angle(double diagonal, double cross, bool second_row)
{
  const double tolerance = 1e-4 * std::max({std::fabs(diagonal), std::fabs(cross), 1.0});
  for (int i = 0; i <= 360; i++) {
    if (sign_of(cos_table[i]) != sign_of(diagonal)) continue;
    const double d = second_row ? diagonal * sin_table[i] + cross * cos_table[i]
                                : diagonal * sin_table[i] - cross * cos_table[i];
    if (std::fabs(d) < tolerance) return true;
  }
  return false;
}

}  // namespace

bool matrix_decompose(const double m[4], double* scale_x, double* scale_y)
{
  if (!row_angle(m[0], m[1], false) || !row_angle(m[3], m[2], true)) return false;
  *scale_x = std::hypot(m[0], m[1]);
  *scale_y = std::hypot(m[2], m[3]);
  return true;
}

void transform_check_uniform(TransformRecord* t)
{
  if (t->matrix[1] == 0 && t->matrix[2] == 0) return;
  t->non_uniform = 1;
  double x = 0, y = 0;
  if (!matrix_decompose(t->matrix, &x, &y)) return;
  t->decomposed_x = x;
  t->decomposed_y = y;
  if (std::fabs(x - y) <= 0.01) t->non_uniform = 0;
}
