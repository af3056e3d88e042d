// The native engine is not built yet: no system font opens.
#include "text/fonts/native_font.h"

#include "text/fonts/font_handle.h"

int native_font_open(const char*, int, FontHandle*) { return 0; }
void native_font_free(FontHandle* font) { font->engine_data = nullptr; }
ErrorCode native_font_render(FontHandle*, BitmapHandle*, int, int, const char*, int, int, int, const FontClip*,
                             uint32_t)
{
  return ERR_NONE;
}
ErrorCode native_font_extent(FontHandle* font, const char*, int, int, int, RunExtent* out)
{
  *out = RunExtent{};
  out->height = font->height;
  return ERR_NONE;
}
int native_font_kerning(FontHandle*, const char*, int, int) { return 0; }
