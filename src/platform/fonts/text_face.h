// A face as the window layer's own text (the menu strip) measures and draws
// it: line metrics and 8-bit coverage glyphs at one pixel size. A table of
// one function, so a test can stand in with fixed metrics.
#pragma once

#include <cstdint>

struct GlyphCoverage {
  const uint8_t* pixels;  // rows of coverage 0..255, pitch bytes apart; NULL for a blank glyph
  int32_t width, height, pitch;
  int32_t left, top;  // from the pen on the baseline: the first column, the rows above the baseline
  int32_t advance;    // to the next pen position
};

struct TextFace {
  int32_t ascent;       // baseline below the line's top
  int32_t line_height;  // from one baseline to the next
  void* self;
  // The glyph of a code point; false when the face has none (it takes no room).
  bool (*glyph)(void* self, uint32_t code, GlyphCoverage* out);
};
