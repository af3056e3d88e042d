#include "pixel/kernels/polygon_clip.h"

#include "core/args/number_convert.h"

namespace {

bool inside(const PolyPoint& p, int limit, int side) {
  switch (side) {
    case CLIP_KEEP_X_ABOVE: return p.x >= limit;
    case CLIP_KEEP_Y_ABOVE: return p.y >= limit;
    case CLIP_KEEP_X_BELOW: return p.x <= limit;
    default: return p.y <= limit;
  }
}

// start + trunc(delta), wrapping rather than overflowing.
int32_t offset(int32_t start, double delta) {
  return static_cast<int32_t>(int64_t(start) + number_to_i32(delta));
}

// Where the edge a-b meets the line. The edge crosses it, so it is not
// parallel to the line; a vertical edge meets a horizontal line at a.x.
PolyPoint crossing(const PolyPoint& a, const PolyPoint& b, int limit, int side) {
  const bool vertical_line = side == CLIP_KEEP_X_ABOVE || side == CLIP_KEEP_X_BELOW;
  if (!vertical_line && a.x == b.x) return {a.x, limit};
  const double slope = (double(b.y) - a.y) / (double(b.x) - a.x);
  if (vertical_line) return {limit, offset(a.y, (double(limit) - a.x) * slope)};
  return {offset(a.x, (double(limit) - a.y) / slope), limit};
}

}  // namespace

int polygon_clip_edge(int n, const PolyPoint* points, PolyPoint* out, int limit, int side)
{
  if (n < 1 || side < CLIP_KEEP_X_ABOVE || side > CLIP_KEEP_Y_BELOW) return 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const PolyPoint& a = points[i];
    const PolyPoint& b = points[i + 1 < n ? i + 1 : 0];
    const bool a_in = inside(a, limit, side);
    if (a_in) out[count++] = a;
    if (a_in != inside(b, limit, side)) out[count++] = crossing(a, b, limit, side);
  }
  return count;
}
