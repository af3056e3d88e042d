// The pen: the one record through which points, lines and rasterised shapes
// are drawn into raw pixel buffers. It plots single pixels with a colour or a
// texture, blends them by a level, honours a clip rectangle and clip mask, and
// keeps a target mask and alpha plane in step with the pixels.
//
// The pen never writes outside its target: every plot is dropped unless
// 0 <= x < target_width and 0 <= y < target_height, whatever the clip says.
#pragma once

#include <cstdint>

struct PenRecord {
  void* target;  // pixels of the target, at its origin
  int target_modulo;  // row length in pixels
  int bytes_per_pixel;  // 2 or 4 (others: pixels are not written)
  int target_width, target_height;
  const void* texture;  // or NULL: each plot takes the texture pixel at the same x, y
  int texture_modulo;
  uint8_t* mask;  // target mask or NULL, kept by mask_mode
  int mask_modulo;
  int mask_mode;
  uint8_t* alpha;  // target alpha plane or NULL: gets the level of each plot
  int alpha_modulo;
  int thickness;  // of pix_pen_thick_line
  int format;  // PixelFormat of target and texture
  uint32_t colour;  // in the target format
  uint8_t red, green, blue;  // the colour's channels, for blending
  int level;  // opacity of the next plot, 0..255
  int base_level;  // the pen's own opacity, scaling the computed levels
  int clip;  // non-zero: clip to the rectangle (and the clip mask)
  int clip_x, clip_y, clip_width, clip_height;
  const uint8_t* clip_mask;  // or NULL: 1-bit mask over the clip rectangle
  int clip_mask_modulo;
};

// One pixel at the pen's level.
void pix_pen_plot(PenRecord* pen, int x, int y);
// Anti-aliased one-pixel line: two pixels per step weighted by the 16.16
// fraction (both plotted, the second also at level 0).
void pix_pen_line(PenRecord* pen, int x1, int y1, int x2, int y2);
// A line of the pen's thickness at the pen's current level, made of
// horizontal runs (steep lines) or vertical runs (flat lines).
void pix_pen_thick_line(PenRecord* pen, int x1, int y1, int x2, int y2);
// Plots every pixel whose coverage byte is non-zero: at the pen's level with
// solid, else at the coverage scaled by the base level.
void pix_pen_coverage(const uint8_t* coverage, int x, int y, PenRecord* pen, int width, int height,
                      int coverage_modulo, int solid);
