#include "pixel/geometry/transform_bounds.h"

#include <algorithm>
#include <cstdint>

#include "core/args/number_convert.h"

void transform_bounds(int x, int y, int w, int h, double anchor_x, double anchor_y,
                      const double m[4], int* out_x, int* out_y, int* out_w, int* out_h)
{
  const double ox = w * anchor_x, oy = h * anchor_y;
  // Pixel corners, relative to the anchor.
  const double corners[4][2] = {
      {0 - ox, 0 - oy}, {w - 1 - ox, 0 - oy}, {w - 1 - ox, h - 1 - oy}, {0 - ox, h - 1 - oy}};
  // The extremes start at +-100000, so a box far outside any picture stays bounded.
  double min_x = 100000, min_y = 100000, max_x = -100000, max_y = -100000;
  for (const auto& c : corners) {
    const double tx = m[0] * c[0] + m[2] * c[1] + ox;
    const double ty = m[1] * c[0] + m[3] * c[1] + oy;
    min_x = std::min(min_x, tx);
    max_x = std::max(max_x, tx);
    min_y = std::min(min_y, ty);
    max_y = std::max(max_y, ty);
  }
  // A wild matrix from a script wraps instead of overflowing.
  if (out_x) *out_x = static_cast<int>(static_cast<uint32_t>(x) + number_to_u32(min_x));
  if (out_y) *out_y = static_cast<int>(static_cast<uint32_t>(y) + number_to_u32(min_y));
  if (out_w) *out_w = number_to_i32(max_x - min_x + 1);
  if (out_h) *out_h = number_to_i32(max_y - min_y + 1);
}
