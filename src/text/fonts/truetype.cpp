// The engine is not built yet: FreeType starts without a face to open.
#include "text/fonts/truetype.h"

#include "text/fonts/font_handle.h"

// Answers the TrueType engine's calls without opening or drawing anything: start-up and rendering
// report success, and every open returns 0.
ErrorCode freetype_init() { return ERR_NONE; }
void freetype_done() {}
void font_registry_free() {}

int tt_font_open(const char*, int, int, FontHandle*) { return 0; }
void tt_font_free(FontHandle* font) { font->engine_data = nullptr; }
ErrorCode tt_text_render(FontHandle*, BitmapHandle*, int, int, const char*, int, int, int, const FontClip*, uint32_t)
{
  return ERR_NONE;
}
// Only the height is filled in, from the handle.
ErrorCode tt_text_extent(FontHandle* font, const char*, int, int, int, RunExtent* out)
{
  *out = RunExtent{};
  out->height = font->height;
  return ERR_NONE;
}
int tt_kerning_pair(FontHandle*, const char*, int) { return 0; }
// The scale is ignored, so the baseline comes back unchanged.
int tt_font_set_scale(FontHandle* font, double, double) { return font->baseline; }
void tt_font_flush_cache(FontHandle*) {}
