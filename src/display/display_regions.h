// Drag bars and size handles of a borderless display: rectangles in display
// coordinates, kept inside the display.
#pragma once

#include <cstdint>

struct DisplayRegion {
  int32_t type;  // #BOX
  int32_t x, y, width, height;
};

// For each region: x and y below 0 become 0; a region reaching past the
// display's right or bottom edge is cut there; x at or past the width becomes
// width - 1 (y likewise, never below 0); width and height below 1 become 1.
void display_clamp_regions(int display_w, int display_h, DisplayRegion* regions, int count);

struct DisplayRecord;
// The window-coordinate copies of a scaled display's regions: the regions
// the script gave are scaled by the display's factors (rounded); the default
// ones, made for the window's own size, are copied.
void display_scale_regions(DisplayRecord* d);
