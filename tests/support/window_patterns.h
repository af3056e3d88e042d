// The pictures and shapes the window test library puts into windows, so that
// a test can compute what the screen must show without asking the player.
#pragma once

#include <cstdint>

namespace pm_test {

// The refresh pattern: every pixel differs from its neighbours.
inline uint32_t pattern_pixel(int x, int y)
{
  return static_cast<uint32_t>(((x * 4) & 255) << 16 | ((y * 4) & 255) << 8 | (((x + y) * 8) & 255));
}

// Window shapes by name: "checker" (8 x 8 squares, the top-left one
// visible) and "hole" (a visible frame around the middle half).
inline bool shape_visible(const char* kind, int x, int y, int w, int h)
{
  if (kind[0] == 'c') return (((x >> 3) + (y >> 3)) & 1) == 0;
  return !(x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4);
}

// The alpha plane "ramp": 0 in the first column, 255 in the last.
inline uint8_t ramp_alpha(int x, int w) { return static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 255); }

}  // namespace pm_test
