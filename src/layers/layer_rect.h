// The rectangles of the layer code: position and size (LayerRect), or
// inclusive corners where a function says so. Sums run in 64 bits, so a
// rectangle at the edge of the int range never wraps.
#pragma once

#include <algorithm>
#include <cstdint>

struct LayerRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const LayerRect&) const = default;
};

inline int32_t clamp_i32(int64_t v)
{
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The common part of two rectangles; empty (0 x 0) when they do not meet.
inline LayerRect rect_intersect(const LayerRect& a, const LayerRect& b)
{
  const int64_t x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const int64_t x2 = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y2 = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  if (x2 <= x1 || y2 <= y1) return LayerRect{};
  return LayerRect{static_cast<int32_t>(x1), static_cast<int32_t>(y1), clamp_i32(x2 - x1), clamp_i32(y2 - y1)};
}

// Two rectangles of inclusive corners (x1, y1)-(x2, y2) share a pixel.
inline bool rect_overlap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2)
{
  return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// Two position-and-size rectangles share a pixel.
inline bool rects_overlap(const LayerRect& a, const LayerRect& b) { return !rect_intersect(a, b).empty(); }

// The rectangle cut to 0..width-1 and 0..height-1.
inline LayerRect rect_clip_to(int width, int height, const LayerRect& r)
{
  return rect_intersect(r, LayerRect{0, 0, width, height});
}

// The bounding box of both (an empty one adds nothing).
inline LayerRect rect_union(const LayerRect& a, const LayerRect& b)
{
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int64_t x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  const int64_t x2 = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y2 = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  return LayerRect{static_cast<int32_t>(x1), static_cast<int32_t>(y1), clamp_i32(x2 - x1), clamp_i32(y2 - y1)};
}
