/*
 * Turns an arc into points one whole degree at a time, after checking that all of them fit.
 */
#include "pixel/kernels/ellipse_points.h"

#include <cstdint>

#include "pixel/kernels/sine_tables.h"

namespace {

// C++ keeps the sign of a remainder, so -90 first gives -90, then 270.
int table_index(int64_t angle) { return static_cast<int>((angle % 360 + 360) % 360); }

// r + (2 r + 1) t / 2048 for a table value t, truncated toward zero.
int32_t along(int r, int t) {
  return static_cast<int32_t>(r + (2 * int64_t(r) + 1) * t / 2048);
}

}  // namespace

int ellipse_sector_points(PolyPoint* points, int capacity, int rx, int ry, int start, int end)
{
  const bool full = start == 0 && end == 360;
  // An end not above start still gives one point; 0 to 90 gives 91, and 93 with the closing pair.
  const int64_t arc = end > start ? int64_t(end) - start + 1 : 1;
  const int64_t needed = arc + (full ? 0 : 2);
  if (needed > capacity) return 0;
  int count = 0;
  for (int64_t a = start; a < start + arc; ++a) {
    const int i = table_index(a);
    points[count++] = {along(rx, int_cos_table[i]), along(ry, int_sin_table[i])};
  }
  if (!full) {
    points[count] = {rx, ry};
    points[count + 1] = points[0];
    count += 2;
  }
  return count;
}
