// Which monitor a display's window rectangle is on: the three rules the
// display code uses, over a list of monitor rectangles in desktop coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

struct MonitorRect {
  int32_t x, y, width, height;
};

// The highest 0-based index whose rectangle intersects the window, 0 when
// none does (the monitor a windowed display goes full screen on).
int monitor_last_intersecting(const MonitorRect* monitors, size_t count, const MonitorRect& window);
// The 0-based index of the largest intersection, the first of equals, 0 when
// none intersects.
int monitor_largest_overlap(const MonitorRect* monitors, size_t count, const MonitorRect& window);
// The same counted from 1, and 1 when none intersects (the MONITOR attribute).
int monitor_attribute_number(const MonitorRect* monitors, size_t count, const MonitorRect& window);
