// The TrueType engine behind FontKind 4: outline faces through FreeType,
// opened by the built-in names, by path, from the registry of font files
// (font_registry.h) or linked into the applet; sized in pixels or points;
// runs drawn into bitmaps, masks and alpha planes, measured and kerned.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/error_codes.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/freetype_library.h"

struct BitmapHandle;
struct FontHandle;
struct FontClip;
struct RunExtent;

// The largest size a face opens at, in pixels or points.
constexpr int TT_SIZE_MAX = 4096;

// Fills the handle as a kind-4 font: 1 opened, 0 not. The handle's usepoints
// field selects point sizes. cache switches the glyph tables on.
int tt_font_open(const char* name, int size, int cache, FontHandle* font);
// Flushes the glyph tables, ends the face, closes its file and deletes a
// temporary collection copy.
void tt_font_free(FontHandle* font);
// Draws a run with the top of its line at y. Colour FONT_MASK_MODE sets
// coverage in target: an alpha plane (ANTIALIAS) or a mask. Painting stays
// inside the clip (none: the target).
ErrorCode tt_text_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length, int style,
                         int utf8, const FontClip* clip, uint32_t colour);
ErrorCode tt_text_extent(FontHandle* font, const char* text, int length, int style, int utf8, RunExtent* out);
// The kerning in pixels of a text of exactly two characters, else 0.
int tt_kerning_pair(FontHandle* font, const char* text, int utf8);
// Sets the face's transform and flushes the glyph tables; returns the
// baseline at the handle's (already scaled) height.
int tt_font_set_scale(FontHandle* font, double scale_x, double scale_y);
void tt_font_flush_cache(FontHandle* font);
// The font's face (the vector engines build their fonts on it).
FT_Face tt_font_face(const FontHandle* font);
