// The bounding shape the X server holds for a window (XShapeGetRectangles),
// as one flag per pixel of its w x h client area. Header-only; include it
// after gtest and window_session.h (Xlib's macros would break them).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace pm_test {

// An empty list when the display cannot be opened.
inline std::vector<int> window_bounding_shape(const std::string& display, const std::string& xauthority,
                                               const std::string& id, int w, int h)
{
  setenv("XAUTHORITY", xauthority.c_str(), 1);
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return {};
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, std::strtoul(id.c_str(), nullptr, 10), ShapeBounding, &count, &ordering);
  std::vector<int> seen(static_cast<size_t>(w * h), 0);
  for (int i = 0; i < count; i++)
    for (int y = rects[i].y; y < rects[i].y + rects[i].height; y++)
      for (int x = rects[i].x; x < rects[i].x + rects[i].width; x++)
        if (x >= 0 && y >= 0 && x < w && y < h) seen[static_cast<size_t>(y * w + x)] = 1;
  if (rects) XFree(rects);
  XCloseDisplay(d);
  return seen;
}

}  // namespace pm_test
