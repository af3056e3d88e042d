#include "display/display_regions.h"

#include <algorithm>

namespace {

// One axis of a region against the display's extent.
void clamp_axis(int32_t* pos, int32_t* size, int extent) {
  *pos = std::max(*pos, 0);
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
