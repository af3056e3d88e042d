// The font front end: the one way to open a font (through the cache), and
// the dispatch of every render, measure, scale, kerning and glyph-cache
// request to the engine of the handle's kind. Script thread only.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "text/fonts/font_handle.h"

// Opens a font through the cache, sharing handles: the name mapping of the
// built-in names (":::default_bitmap" is "topaz"; the four outline names
// force engine 4), ERR_FONTPATH for a file name with engine 0, the ".font"
// ending dropped, then the cache, then font_open with one retry on engine 0
// when engine 4 fails. linked: name is the LinkedFile name of a font linked
// into the applet. A failure leaves nothing behind.
ErrorCode font_open_cached(const char* name, int size, int engine, int cache, int usepoints, int linked,
                           FontHandle** out);
// One uncached open: ERR_OPENFONT ("Cannot open font %s with size %d!")
// when no engine opens it; ERR_READFILE, ERR_READ or ERR_MEM for a linked
// font whose header cannot be read.
ErrorCode font_open(const char* name, int size, int engine, int cache, int usepoints, int linked, FontHandle** out);
// The built-in font, starting the engines on first use.
ErrorCode font_default(FontHandle** out);

// Draws a run with the top-left corner of its line box at (x, y). A null
// handle is the built-in font. Colour FONT_MASK_MODE selects mask mode: the
// engine sets coverage in target (a colour bitmap font paints its own
// colours into target and its mask into second). The clip bounds painting
// in colour mode (none: the target's edges).
ErrorCode font_render(FontHandle* font, BitmapHandle* target, BitmapHandle* second, int x, int y, const char* text,
                      int length, int style, int encoding, const FontClip* clip, uint32_t colour);
ErrorCode font_extent(FontHandle* font, const char* text, int length, int style, int encoding, RunExtent* out);
// Only scalable fonts scale; height and baseline follow scale y, rounded up.
void font_set_scale(FontHandle* font, double scale_x, double scale_y);
void font_flush_glyph_cache(FontHandle* font);
// The kerning of a two-character text in pixels; 0 for bitmap fonts.
int font_kerning(FontHandle* font, const char* text, int style, int encoding);
// True when the engine draws that style bit itself (native fonts, but for
// UNDERLINED): the layout code adds synthetic styles only where it does not.
bool font_style_native(const FontHandle* font, int style_bit);
// Frees a handle and its engine data; never the built-in font.
void font_free(FontHandle* font);
// Frees the built-in font and stops the engines (shutdown).
void font_engines_close();
// True for the built-in font's handle.
bool font_is_builtin(const FontHandle* font);

// The vector fonts made from cached fonts: a vector engine installs the
// function that frees one (until then the entries are only unlinked).
using VectorFontFree = void (*)(void* engine, void* font);
void fonts_set_vector_font_free(VectorFontFree free_function);
void fonts_free_vector_fonts();
// The cached handle whose list holds the engine's vector font, or none
// (two engines' handles may be equal numbers).
FontHandle* font_of_vector_font(const void* engine, const void* vector_font);
