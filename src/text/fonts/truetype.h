// The TrueType engine behind FontKind 4: outline faces through FreeType and
// the registry of font files. Until the engine is built, every face answers
// "not opened", so the front end falls back to engine 0.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct BitmapHandle;
struct FontHandle;
struct FontClip;
struct RunExtent;

// Once, before the first font is opened; ERR_FT2 when FreeType cannot start.
ErrorCode freetype_init();
void freetype_done();
// Empties the registry of font files (a font path was added).
void font_registry_free();

// Fills the handle as a kind-4 font: 1 opened, 0 not. The handle's usepoints
// field selects point sizes.
int tt_font_open(const char* name, int size, int cache, FontHandle* font);
void tt_font_free(FontHandle* font);
ErrorCode tt_text_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length, int style,
                         int utf8, const FontClip* clip, uint32_t colour);
ErrorCode tt_text_extent(FontHandle* font, const char* text, int length, int style, int utf8, RunExtent* out);
int tt_kerning_pair(FontHandle* font, const char* text, int utf8);
// Sets the face's transform; returns the baseline at the new height.
int tt_font_set_scale(FontHandle* font, double scale_x, double scale_y);
void tt_font_flush_cache(FontHandle* font);
