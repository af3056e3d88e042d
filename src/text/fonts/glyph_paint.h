// Painting one glyph's coverage into a target, as the outline engines do:
// in mask mode (FONT_MASK_MODE) 1-bit glyphs are combined into a mask and
// 8-bit glyphs written into an alpha plane; with a colour they paint it
// through the glyph.
#pragma once

#include <cstdint>

struct BitmapHandle;
struct FontClip;

enum GlyphLevels : int {
  GLYPH_BITS = 0,        // 1-bit rows, the first pixel in the top bit
  GLYPH_LEVELS_256 = 1,  // a byte a pixel, 0..255
  GLYPH_LEVELS_65 = 2,   // a byte a pixel, 0..64; 64 is full, l is l x 4 of 255
};

struct GlyphBits {
  const uint8_t* rows;
  int pitch;  // bytes from one row to the next
  int width, height;
  int levels;  // GlyphLevels
};

// Paints the glyph with its top left at (x, y), inside both the clip and the
// target. In an alpha plane every non-zero level replaces the plane's byte.
void glyph_paint(BitmapHandle* target, const GlyphBits& glyph, int x, int y, const FontClip& clip, uint32_t colour);
