// The private copy of a clip region that a transformed or display-scaled
// layer clips with.
#include <algorithm>
#include <cmath>

#include "core/args/number_convert.h"
#include "display/clip_regions.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/geometry/transform_bounds.h"

namespace {

// The mask of a w x h box turned or sheared by m about its anchor, of the
// bounding size bw x bh: the four corner pixels, as transform_bounds places
// them, filled as a polygon. Corners are rounded: a quarter turn's matrix
// holds rounding noise that truncation would turn into a lost row.
ErrorCode box_polygon_mask(int w, int h, double anchor_x, double anchor_y, const double m[4], int bw, int bh,
                           BitmapHandle** out)
{
  BitmapHandle* mask = bw > 0 && bh > 0 ? mask_new(nullptr, bw, bh, 1, nullptr, 0) : nullptr;
  if (!mask) return ERR_ALLOCMASK;
  const double ox = w * anchor_x, oy = h * anchor_y;
  const double corners[4][2] = {{-ox, -oy}, {w - 1 - ox, -oy}, {w - 1 - ox, h - 1 - oy}, {-ox, h - 1 - oy}};
  double px[4], py[4];
  for (int i = 0; i < 4; i++) {
    px[i] = m[0] * corners[i][0] + m[2] * corners[i][1];
    py[i] = m[1] * corners[i][0] + m[3] * corners[i][1];
  }
  const double min_x = *std::min_element(px, px + 4), min_y = *std::min_element(py, py + 4);
  // Kept to the mask (a wild matrix's corners may lie anywhere); the fill
  // clips what lies on its edge.
  int points[8];
  for (int i = 0; i < 4; i++) {
    points[2 * i] = static_cast<int>(std::lround(std::clamp(px[i] - min_x, 0.0, double(bw))));
    points[2 * i + 1] = static_cast<int>(std::lround(std::clamp(py[i] - min_y, 0.0, double(bh))));
  }
  int scratch[4];
  if (ErrorCode code = mask_fill_polygon(mask, points, 4, scratch)) {
    plane_free(mask);
    return code;
  }
  *out = mask;
  return ERR_NONE;
}

}  // namespace

ErrorCode clip_region_transform(const ClipRegion* region, const ClipRegionTransform& t, ClipRegion** out)
{
  *out = nullptr;
  double scale_x = 1.0, scale_y = 1.0;
  if (const DisplayRecord* d = display_current()) scale_x = d->ev.scale_x, scale_y = d->ev.scale_y;
  const double display_matrix[4] = {scale_x, 0, 0, scale_y};
  const double* m = t.display_scale ? display_matrix : t.matrix;

  int x = region->x, y = region->y, w = region->width, h = region->height;
  int bx = 0, by = 0, bw = 0, bh = 0;
  transform_bounds(x, y, w, h, t.anchor_x, t.anchor_y, m, &bx, &by, &bw, &bh);
  BitmapHandle* mask = nullptr;
  if (region->mask) {
    BitmapHandle *colour = nullptr, *alpha = nullptr;
    if (ErrorCode code =
            bitmap_transform(nullptr, region->mask, nullptr, 0, 0, w, h, m, 0, 0, &colour, &mask, &alpha, &w, &h))
      return code;
    bitmap_free(colour);
    plane_free(alpha);
    if (!mask) return ERR_ALLOCMASK;
    // The display's scale moves the region with the picture, not about its anchor.
    if (t.display_scale) {
      bx = number_to_i32(x * m[0]);
      by = number_to_i32(y * m[3]);
    }
    x = bx, y = by;
  } else if (m[1] != 0 || m[2] != 0) {
    if (ErrorCode code = box_polygon_mask(w, h, t.anchor_x, t.anchor_y, m, bw, bh, &mask)) return code;
    x = bx, y = by, w = bw, h = bh;
  } else {
    x = number_to_i32(x * m[0]), w = number_to_i32(w * m[0]);
    y = number_to_i32(y * m[3]), h = number_to_i32(h * m[3]);
  }
  if (t.display_place && !t.display_scale) {
    x = number_to_i32(bx * scale_x);
    y = number_to_i32(by * scale_y);
  }

  BitmapHandle* cut = nullptr;
  if (ErrorCode code = clip_mask_crop(&x, &y, &w, &h, mask, 0, 1, &cut)) {
    plane_free(mask);
    return code;
  }
  ClipRegion* r = clip_region_record(x, y, w, h, cut);
  if (!r) {
    plane_free(cut);
    return ERR_MEM;
  }
  r->is_private = 1;
  *out = r;
  return ERR_NONE;
}
