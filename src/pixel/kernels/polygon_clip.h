// One step of clipping a closed polygon against an axis-parallel line, as the
// shaped transition effects cut their outlines to the picture.
#pragma once

#include <cstdint>

struct PolyPoint {
  int32_t x, y;
  bool operator==(const PolyPoint&) const = default;
};

enum PolygonClipSide : int {
  CLIP_KEEP_X_ABOVE = 0,  // keeps x >= limit
  CLIP_KEEP_Y_ABOVE = 1,  // keeps y >= limit
  CLIP_KEEP_X_BELOW = 2,  // keeps x <= limit
  CLIP_KEEP_Y_BELOW = 3,  // keeps y <= limit
};

// Clips the closed polygon points[0..n-1] (the last edge runs back to point
// 0; a caller's closing copy of point 0 at index n is not read) and writes
// the kept part to out, which must hold 2 x n points. Each inside point is
// kept, followed by the crossing point of an edge that crosses the line; a
// crossing's free coordinate moves from the edge's first point by the
// truncated product with the edge's slope. Returns the number of points
// written (0 for an unknown side or n < 1).
int polygon_clip_edge(int n, const PolyPoint* points, PolyPoint* out, int limit, int side);
