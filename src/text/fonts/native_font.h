// The system's fonts behind FontKind 3. Until the native engine is built no
// system font opens (native_font_open answers 0), so a name that is no
// bitmap font ends in ERR_OPENFONT.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct BitmapHandle;
struct FontHandle;
struct FontClip;
struct RunExtent;

// Fills the handle as a kind-3 font: 1 opened, 0 not. The size is a pixel
// height, or points with the handle's usepoints flag.
int native_font_open(const char* name, int size, FontHandle* font);
void native_font_free(FontHandle* font);
ErrorCode native_font_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length,
                             int style, int encoding, const FontClip* clip, uint32_t colour);
ErrorCode native_font_extent(FontHandle* font, const char* text, int length, int style, int encoding, RunExtent* out);
int native_font_kerning(FontHandle* font, const char* text, int style, int encoding);
