/*
 * Widens the font's own measure of a run by what synthetic styles and effects add. The steps
 * depend on their order: the ink bounds are settled first, the box width is taken from them, and
 * the edge and shadow margins are kept apart in their own fields. A shadow adds to the edge
 * margins, so those must be set before it.
 */
#include "text/layout/text_extent.h"

#include "layers/draw_style.h"
#include "text/fonts/font_front_end.h"

FontHandle* text_style_font(const TextStyle* style)
{
  FontHandle* font = style->font;
  if (!font) font_default(&font);
  return font;
}

void text_shadow_offset(int size, int direction, int* dx, int* dy)
{
  const ShadowMargins m = shadow_margins(size, direction);
  *dx = m.right - m.left;
  *dy = m.bottom - m.top;
}

ErrorCode text_style_extent(const char* text, int length, int encoding, RunExtent* out, const TextStyle* style)
{
  FontHandle* font = text_style_font(style);
  if (!font) return ERR_MEM;
  const int flags = style->flags;
  if (ErrorCode code = font_extent(font, text, length, flags, encoding, out)) return code;
  out->height = font->height;
  if ((flags & TEXTSTYLE_BOLD) && !font_style_native(font, TEXTSTYLE_BOLD) && !(flags & TEXTSTYLE_ANTIALIAS))
    out->right += 1;
  if ((flags & TEXTSTYLE_ITALIC) && !font_style_native(font, TEXTSTYLE_ITALIC)) {
    // The slant pivots on the baseline: height 16 and baseline 12 give 6 more pixels right and 2
    // more left.
    out->right += font->baseline / 2;
    out->left -= (font->height - font->baseline) / 2;
  }
  // The right bound is the last inked column, so ink up to column 12 with advance 10 needs a box
  // of 13.
  out->box_width = out->right < out->advance ? out->advance : out->right + 1;
  out->margin_top = out->margin_bottom = out->margin_left = out->margin_right = 0;
  if (flags & TEXTSTYLE_EDGE) {
    out->margin_top = out->margin_left = -style->edge_size;
    out->margin_bottom = out->margin_right = style->edge_size;
  }
  if (flags & TEXTSTYLE_SHADOW) {
    const ShadowMargins m = shadow_margins(style->shadow_size, style->shadow_direction);
    out->margin_top -= m.top;
    out->margin_left -= m.left;
    out->margin_right += m.right;
    out->margin_bottom += m.bottom;
  }
  return ERR_NONE;
}
