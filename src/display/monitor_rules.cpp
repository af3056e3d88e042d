/*
 * Matches a window rectangle to a list of monitor rectangles by shared area, under two different
 * rules; a window that touches no monitor falls back to index 0.
 */
#include "display/monitor_rules.h"

#include <algorithm>

namespace {

// The area the two rectangles share, 0 when they do not intersect; 64-bit so
// that no desktop coordinate can overflow.
int64_t overlap_area(const MonitorRect& a, const MonitorRect& b) {
  const int64_t left = std::max<int64_t>(a.x, b.x);
  const int64_t top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  // Needed before multiplying, as two negative extents would give a positive area. Edges that only
  // meet, such as right and left both 1920, share nothing.
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

}  // namespace

int monitor_last_intersecting(const MonitorRect* monitors, size_t count, const MonitorRect& window)
{
  for (size_t i = count; i-- > 0;)
    if (overlap_area(monitors[i], window) > 0) return static_cast<int>(i);
  return 0;
}

int monitor_largest_overlap(const MonitorRect* monitors, size_t count, const MonitorRect& window)
{
  int best = 0;
  int64_t best_area = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t area = overlap_area(monitors[i], window);
    // The strict comparison leaves a tie with the lower index.
    if (area > best_area) {
      best_area = area;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int monitor_attribute_number(const MonitorRect* monitors, size_t count, const MonitorRect& window)
{
  // Numbers start at 1, so index 0 is reported as 1.
  return monitor_largest_overlap(monitors, count, window) + 1;
}
