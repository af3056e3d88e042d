// Boundary flood fill of raw 32- and 16-bit pixel buffers: every pixel
// reachable from the start through 4-connected pixels that are neither the
// border nor the fill colour is filled, span by span. Pending spans wait on
// an explicit list, so no picture size can exhaust the call stack.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct FloodFill {
  void* pixels;  // buffer origin
  int x0, y0;    // the area that the fill may touch
  int width, height;
  int modulo;  // row length in pixels
  uint32_t border;
  uint32_t fill;
};

// Both colours and every pixel go through compare_mask before a comparison.
// ERR_MEM when the span list cannot grow (the fill then stops where it is).
ErrorCode pix_flood_fill32(const FloodFill& f, int x, int y, uint32_t compare_mask);
// Whole 16-bit pixels are compared (the low 16 bits of the colours).
ErrorCode pix_flood_fill16(const FloodFill& f, int x, int y);
