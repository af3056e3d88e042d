// The system's fonts behind FontKind 3: a family the system has (found
// through fontconfig, never a substitute) or a TrueType file linked into the
// applet, in four styles drawn on FreeType, plain or anti-aliased.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct BitmapHandle;
struct FontHandle;
struct FontClip;
struct RunExtent;

// Fills the handle as a kind-3 font: 1 opened, 0 not. The name is a face,
// with style words last ("DejaVu Sans Bold Italic"), or the LinkedFile name
// of a linked TrueType file. A positive size is the line height, a negative
// one the em; the handle's usepoints flag takes it in points.
int native_font_open(const char* name, int size, FontHandle* font);
void native_font_free(FontHandle* font);
// Draws a run with the top of its line at y in the style's face. Colour
// FONT_MASK_MODE sets coverage in target: an alpha plane (ANTIALIAS) or a
// mask. Painting stays inside the clip (none: the target) and the target.
// ERR_MEM when the glyph buffer cannot grow.
ErrorCode native_font_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length,
                             int style, int encoding, const FontClip* clip, uint32_t colour);
ErrorCode native_font_extent(FontHandle* font, const char* text, int length, int style, int encoding, RunExtent* out);
// The kerning in pixels of a text of exactly two characters, else 0.
int native_font_kerning(FontHandle* font, const char* text, int style, int encoding);
