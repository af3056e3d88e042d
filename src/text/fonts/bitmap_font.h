// The bitmap-font engine behind FontKinds 1 and 2: the built-in "topaz" 8,
// ".font" contents files with their size files (also linked into the
// applet), one horizontal glyph strip per font, and the rendering and
// measuring of runs in ISO-8859-1 codes. Bold, italic, underline, edge and
// shadow belong to the layout code, never here.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct BitmapHandle;
struct FontHandle;
struct FontClip;
struct RunExtent;

// Size-file style and flag bits.
constexpr int32_t BITMAPFONT_STYLE_COLOUR = 0x40;
constexpr int32_t BITMAPFONT_FLAG_PROPORTIONAL = 0x20;
// The colour of a colour font's transparent pixels.
constexpr uint32_t BITMAPFONT_KEY_COLOUR = 0xEEE6D2;

// The engine data of a kind-1 or kind-2 handle (names after the size file's
// fields).
struct BitmapFontData {
  int32_t y_size;      // glyph height
  int32_t style;       // 0x40 colour font
  int32_t flags;       // 0x20 proportional
  int32_t x_size;      // advance of a fixed-width glyph
  int32_t baseline;    // rows from the top to the baseline
  int32_t bold_smear;  // kept
  int32_t accessors;   // kept
  int32_t low_char, high_char;
  uint8_t* char_data;   // kind 1: the 1-bit strip, y size rows of modulo bytes
  int32_t modulo;       // bytes per strip row
  uint32_t* location;   // per glyph: bit offset << 16 | width
  int16_t* spacing;     // per glyph advance, or none
  int16_t* kerning;     // per glyph pen offset before it, or none
  int32_t entry_count;  // high - low + 2: the last entry serves every other code
  BitmapHandle* strip;  // kind 1: a mask over char_data
};

// The glyph index of a character code.
inline int bitmap_font_glyph(const BitmapFontData* f, int code)
{
  return code >= f->low_char && code <= f->high_char ? code - f->low_char : f->entry_count - 1;
}

// Builds the "topaz" 8 handle (ERR_MEM).
ErrorCode bitmap_font_builtin(FontHandle** out);
// Reads the ".font" file at path (".font" appended to a plain name that
// lacks it) and its size file for size into the handle, which becomes kind 1
// or 2 named name: 1 loaded, 0 not (everything it made is freed again).
// While the applet's objects are preloaded a colour font keeps its strip as
// pending pixels.
int bitmap_font_load(const char* path, int size, FontHandle* font, const char* name);
ErrorCode bitmap_font_render(FontHandle* font, BitmapHandle* target, BitmapHandle* second, int x, int y,
                             const char* text, int length, int encoding, const FontClip* clip, uint32_t colour);
ErrorCode bitmap_font_extent(FontHandle* font, const char* text, int length, int encoding, RunExtent* out);
// Turns a colour font's pending pixels into its colour bitmap and mask.
ErrorCode bitmap_font_convert_pending(FontHandle* font);
// Frees the engine data (for kind 2 also the colour bitmap, mask and pending
// pixels).
void bitmap_font_free(FontHandle* font);
