// The bounding box of a w x h rectangle at (x, y) turned, scaled or sheared
// by a 2x2 matrix about its anchor point.
#pragma once

// m holds m11, m12, m21, m22: a point (dx, dy) relative to the anchor maps to
// (m11 dx + m21 dy, m12 dx + m22 dy). anchor_x and anchor_y are fractions of
// w and h. Any output pointer may be NULL.
void transform_bounds(int x, int y, int w, int h, double anchor_x, double anchor_y,
                      const double m[4], int* out_x, int* out_y, int* out_w, int* out_h);
