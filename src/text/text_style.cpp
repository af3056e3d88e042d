#include "text/text_style.h"

#include <algorithm>

namespace {

TextStyle g_style = kTextStyleDefaults;
int g_encoding = 1;

}  // namespace

TextStyle* text_current_style() { return &g_style; }
FontHandle* text_current_font() { return g_style.font; }

void text_style_clamp(TextStyle* style)
{
  style->shadow_size = std::clamp(style->shadow_size, 1, 64);
  style->edge_size = std::clamp(style->edge_size, 1, 64);
  if (style->shadow_direction < 0 || style->shadow_direction > 7) style->shadow_direction = SHDWSOUTHEAST;
}

int text_default_encoding() { return g_encoding; }
void text_set_default_encoding(int encoding) { g_encoding = encoding; }
