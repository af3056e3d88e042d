// Getting one glyph of a kind-4 font: from the glyph tables, or loaded,
// emboldened, sheared and rendered by FreeType.
#include <initializer_list>

#include <ft2build.h>
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/fonts/truetype_glyph_limits.h"
#include "text/text_style.h"

namespace {

// Italic: x moves right by 0.375 of y (16.16).
constexpr FT_Matrix kShear = {0x10000, 0x6000, 0, 0x10000};

// Thickens the slot's outline or bitmap by a 24th of the em and grows the
// metrics to match.
void embolden(FT_Face face, FT_GlyphSlot slot)
{
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE && slot->format != FT_GLYPH_FORMAT_BITMAP) return;
  // The strength is in 26.6 pixels: at an em of 16 pixels the product is 1024, and 1024 / 24 gives
  // 42, about two thirds of a pixel.
  const FT_Pos s = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
  FT_Pos x_strength, y_strength;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (FT_Outline_Embolden(&slot->outline, s) != 0) return;
    x_strength = y_strength = 2 * s;
  } else {
    // A bitmap thickens by whole pixels. With s = 42 the height gains nothing while the width
    // still gains one pixel (64), so small bold text stays distinguishable.
    y_strength = s & ~FT_Pos{63};
    x_strength = y_strength < 64 ? 64 : y_strength;
    if (FT_GlyphSlot_Own_Bitmap(slot) != 0 ||
        FT_Bitmap_Embolden(slot->library, &slot->bitmap, x_strength, y_strength) != 0)
      return;
  }
  if (slot->advance.x) slot->advance.x += x_strength;
  if (slot->advance.y) slot->advance.y += y_strength;
  FT_Glyph_Metrics& m = slot->metrics;
  m.width += x_strength;
  // This is the advance tt_glyph_get hands out, so bold text moves the pen further.
  m.horiAdvance += x_strength;
  m.height += y_strength;
  m.horiBearingY += y_strength;
  m.vertBearingY += y_strength;
  m.vertAdvance += y_strength;
  m.vertBearingX -= x_strength / 2;
  // Rendering works out bitmap_top for an outline, but a bitmap is not rendered again, so its top
  // is raised here by the added rows.
  if (slot->format == FT_GLYPH_FORMAT_BITMAP) slot->bitmap_top += static_cast<FT_Int>(y_strength / 64);
}

}  // namespace

bool tt_outline_fits(FT_GlyphSlot slot)
{
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  // The box is in 26.6 units, hence the factor 64: 4096 pixels are 262144.
  constexpr FT_Pos limit = FT_Pos{TT_GLYPH_PIXELS_MAX} * 64;
  return box.xMax - box.xMin <= limit && box.yMax - box.yMin <= limit;
}

int tt_load_rendered(FT_Face face, FT_UInt index)
{
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_AUTOHINT) != 0 || !tt_outline_fits(face->glyph)) return 0;
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

int tt_glyph_get(TrueTypeFont* tt, uint32_t code, FT_UInt index, int style, TtGlyph* out)
{
  const bool antialias = (style & TEXTSTYLE_ANTIALIAS) != 0;
  GlyphCacheEntry* entry = nullptr;
  // The tables are keyed by code and hold plain glyphs only. Bold or italic glyphs and codes from
  // 256 up are loaded on each call.
  if (tt->cache && !(style & (TEXTSTYLE_BOLD | TEXTSTYLE_ITALIC)) && code < 256)
    entry = &(antialias ? tt->antialiased : tt->monochrome)[code];
  if (entry && entry->glyph) {
    const auto g = reinterpret_cast<FT_BitmapGlyph>(entry->glyph);
    *out = TtGlyph{g->left, g->top, entry->advance, &g->bitmap};
    return 1;
  }
  FT_Face face = tt->face;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_AUTOHINT) != 0) return 0;
  FT_GlyphSlot slot = face->glyph;
  if (style & TEXTSTYLE_BOLD) embolden(face, slot);
  if ((style & TEXTSTYLE_ITALIC) && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Transform(&slot->outline, &kShear);
  // Tested after bold and italic, as both can widen the outline, and before rendering, which
  // allocates the bitmap.
  if (!tt_outline_fits(slot)) return 0;
  if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return 0;
  if (entry) {
    FT_Glyph copy = nullptr;
    // A failed copy does not fail the call: the slot's bitmap is still returned and the next
    // request loads the glyph again.
    if (FT_Get_Glyph(slot, &copy) == 0) {
      entry->glyph = copy;
      entry->advance = static_cast<int32_t>(slot->metrics.horiAdvance);
    }
  }
  *out = TtGlyph{slot->bitmap_left, slot->bitmap_top, static_cast<int32_t>(slot->metrics.horiAdvance), &slot->bitmap};
  return 1;
}

void tt_glyph_tables_flush(TrueTypeFont* tt)
{
  for (GlyphCacheEntry* table : {tt->antialiased, tt->monochrome}) {
    for (int i = 0; i < 256; i++) {
      if (table[i].glyph) FT_Done_Glyph(table[i].glyph);
      // Clearing the entry keeps a second flush from freeing the glyph twice and makes the next
      // request render it at the current size and transform.
      table[i] = GlyphCacheEntry{};
    }
  }
}

int tt_baseline_estimate(TrueTypeFont* tt, int height)
{
  static constexpr uint32_t kCodes[] = {'A', 192, 196, 'q'};
  bool any = false;
  int top = 0, below = 0;
  for (uint32_t code : kCodes) {
    const FT_UInt index = FT_Get_Char_Index(tt->face, code);
    if (!index || !tt_load_rendered(tt->face, index)) continue;
    const FT_GlyphSlot slot = tt->face->glyph;
    const int t = slot->bitmap_top, b = static_cast<int>(slot->bitmap.rows) - slot->bitmap_top;
    top = any && top > t ? top : t;
    below = any && below > b ? below : b;
    any = true;
  }
  // Centres the ink in the line. With height 20, top 15 and below 4 the baseline is (20 + 15 - 4 +
  // 1) / 2 = 16.
  return any ? (height + top - below + 1) / 2 : height * 3 / 4;
}
