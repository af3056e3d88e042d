/*
 * Fits region rectangles into the display in place, and derives the scaled copies from the
 * unscaled lists, so scaling again does not build on earlier rounding. The display's scale factors
 * must be current before display_scale_regions runs.
 */
#include "display/display_regions.h"

#include <algorithm>
#include <cmath>

#include "display/display_record.h"

namespace {

// One axis of a region against the display's extent.
void clamp_axis(int32_t* pos, int32_t* size, int extent) {
  *pos = std::max(*pos, 0);
  // The size is cut before the position moves: at extent 100, position 120 with size 30 gives size
  // -20, then position 99 and size 1. The sum is 64-bit so that it can't overflow.
  if (int64_t(*pos) + *size > extent) *size = static_cast<int32_t>(int64_t(extent) - *pos);
  if (*pos >= extent) *pos = std::max(extent - 1, 0);
  if (*size < 1) *size = 1;
}

}  // namespace

void display_clamp_regions(int display_w, int display_h, DisplayRegion* regions, int count)
{
  for (int i = 0; i < count; ++i) {
    clamp_axis(&regions[i].x, &regions[i].width, display_w);
    clamp_axis(&regions[i].y, &regions[i].height, display_h);
  }
}

namespace {

int32_t scaled(int32_t v, double factor)
{
  const double r = std::nearbyint(v * factor);
  // Casting a double outside the int32 range is undefined, so large results are held at the
  // limits.
  return r >= 2147483647.0 ? 2147483647 : r <= -2147483647.0 ? -2147483647 : static_cast<int32_t>(r);
}

void scale_list(const DisplayRegion* in, DisplayRegion* out, int count, bool given, double sx, double sy)
{
  for (int i = 0; i < count; ++i) {
    out[i] = in[i];
    if (!given) continue;
    out[i].x = scaled(in[i].x, sx);
    out[i].y = scaled(in[i].y, sy);
    out[i].width = std::max(scaled(in[i].width, sx), 1);
    out[i].height = std::max(scaled(in[i].height, sy), 1);
  }
}

}  // namespace

void display_scale_regions(DisplayRecord* d)
{
  const double sx = d->ev.scale_x, sy = d->ev.scale_y;
  scale_list(d->drag_regions, d->drag_regions_scaled, d->drag_count, d->drag_given, sx, sy);
  scale_list(d->size_regions, d->size_regions_scaled, d->size_count, d->size_given, sx, sy);
}
