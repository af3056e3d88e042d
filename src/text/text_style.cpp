/*
 * Holds one style record and one encoding number for the whole process. The getters hand out a
 * pointer into that record, so a write through it changes the current style at once. The clamp and
 * effect functions work on whichever style they are given.
 */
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

void text_style_take_effects(TextStyle* st, ShadowAttrs* shadow, BorderAttrs* border, int32_t* transparency)
{
  if (st->flags & TEXTSTYLE_EDGE) {
    border->on = 1;
    border->color = st->edge_colour;
    border->size = st->edge_size;
  }
  if (st->flags & TEXTSTYLE_SHADOW) {
    shadow->on = 1;
    shadow->color = st->shadow_colour;
    shadow->size = st->shadow_size;
    shadow->direction = st->shadow_direction;
  }
  st->flags &= ~(TEXTSTYLE_EDGE | TEXTSTYLE_SHADOW);
  if (!st->flags) st->flags = TEXTSTYLE_NORMAL;
  // 0x80FF0000 gives transparency 128 and colour 0xFF0000; with a zero top byte *transparency
  // keeps the caller's value.
  if (st->colour >> 24) {
    *transparency = static_cast<int32_t>(st->colour >> 24);
    st->colour &= 0xFFFFFF;
  }
}

int text_default_encoding() { return g_encoding; }
void text_set_default_encoding(int encoding) { g_encoding = encoding; }
