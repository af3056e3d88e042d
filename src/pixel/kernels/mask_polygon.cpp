#include "pixel/kernels/mask_polygon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/mem.h"
#include "pixel/kernels/mask_kernels.h"

namespace {

struct FreeBlock {
  void operator()(int* p) const { mem_free(p); }
};

// The crossing x, clamped to one past either side of the mask: clamping keeps
// the order and changes no filled bit, and the conversion stays defined.
int crossing_x(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t y, int width) {
  // The product in double precision: exact for any edge within 2^26 pixels,
  // and no overflow for far-off points (a 64-bit product of two 33-bit
  // differences could wrap).
  double q = static_cast<double>(xb - xa) * static_cast<double>(y - ya) / static_cast<double>(yb - ya);
  double x = std::trunc(static_cast<double>(xa) + 0.5 + q);
  if (x < -1) return -1;
  if (x > width) return width;
  return static_cast<int>(x);
}

}  // namespace

ErrorCode pix_fill_polygon_mask(uint8_t* mask, int modulo, int width, int height, int* scratch, const int* points,
                                int count) {
  if (count <= 0 || width <= 0 || height <= 0) return ERR_NONE;
  std::unique_ptr<int, FreeBlock> own;
  if (!scratch) {
    own.reset(static_cast<int*>(mem_alloc(sizeof(int) * static_cast<size_t>(count), 0)));
    if (!own) return ERR_MEM;
    scratch = own.get();
  }
  int min_y = points[1], max_y = points[1];
  for (int k = 1; k < count; k++) {
    min_y = std::min(min_y, points[2 * k + 1]);
    max_y = std::max(max_y, points[2 * k + 1]);
  }
  const int first = std::max(min_y, 0), last = std::min(max_y, height - 1);
  for (int y = first; y <= last; y++) {
    int n = 0;
    for (int k = 0; k < count; k++) {
      int p = k == 0 ? count - 1 : k - 1;
      int64_t xa = points[2 * p], ya = points[2 * p + 1], xb = points[2 * k], yb = points[2 * k + 1];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      bool used = (ya <= y && y < yb) || (y == max_y && ya < y && y <= yb);
      if (used) scratch[n++] = crossing_x(xa, ya, xb, yb, y, width);
    }
    std::sort(scratch, scratch + n);
    for (int i = 0; i + 1 < n; i += 2) {
      int a = std::max(scratch[i], 0), b = std::min(scratch[i + 1], width - 1);
      if (a <= b) pix_mask_line(mask, modulo, a, y, b);
    }
  }
  return ERR_NONE;
}
