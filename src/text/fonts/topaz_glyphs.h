// The glyph images of the built-in font: 188 cells of 8 x 8 pixels, one
// byte a row with the leftmost pixel in the top bit (topaz_glyphs.py makes
// them).
#pragma once

#include <cstdint>

constexpr int kTopazCellCount = 188;
extern const uint8_t kTopazCells[kTopazCellCount][8];
