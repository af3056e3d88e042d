// The rules a kind-3 font opens by: names into faces and styles, style words
// into weights, sizes into the em and the line; and how a glyph is loaded.
#include <cmath>
#include <sstream>

#include <ft2build.h>
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "text/fonts/font_registry.h"
#include "text/fonts/native_font_data.h"
#include "text/fonts/truetype_glyph_limits.h"
#include "text/text_style.h"

// Turns a font name into faces to try, a size into an em with its ascent and descent, and a glyph
// index into ABC widths and a rendered bitmap. Style words found in the font registry's table
// reach OpenType weights through native_weight_of, and native_face_metrics gathers the font units
// that native_font_sizing scales. No state is kept here, but native_glyph_load works in the face's
// single glyph slot, so each load on a face replaces the bitmap of the one before.
int native_style_of(int style_bits)
{
  return ((style_bits & TEXTSTYLE_BOLD) ? NATIVE_BOLD : 0) | ((style_bits & TEXTSTYLE_ITALIC) ? NATIVE_ITALIC : 0);
}

int native_weight_of(int style_value)
{
  static constexpr int kWeights[][2] = {{0, 100},   {40, 200},  {50, 300},  {100, 500},
                                        {180, 600}, {200, 700}, {205, 800}, {210, 900}};
  // Values match exactly, not by range: 75 and 80 have no row and end at the normal weight.
  for (const auto& w : kWeights)
    if (w[0] == style_value) return w[1];
  return NATIVE_WEIGHT_NORMAL;
}

namespace {

// A style word applied to a try: a weight word sets the weight, a slant
// word the slant ("Roman" the upright one).
void apply_word(const FontStyleWord& w, NativeFaceTry* t)
{
  if (w.kind == FONT_STYLE_WEIGHT)
    t->weight = native_weight_of(w.value);
  else
    t->italic = w.value != 0;
}

std::string joined(const std::vector<std::string>& words, size_t count)
{
  std::string out;
  for (size_t i = 0; i < count; i++) out += (i ? " " : "") + words[i];
  return out;
}

}  // namespace

std::vector<NativeFaceTry> native_face_tries(const char* name)
{
  // "DejaVu Sans Bold Italic" gives the whole name at 400 upright, "DejaVu Sans Bold" at 400
  // italic, then "DejaVu Sans" at 700 italic.
  std::vector<NativeFaceTry> tries{{name, NATIVE_WEIGHT_NORMAL, false}};
  std::vector<std::string> words;
  std::istringstream in(name);
  for (std::string w; in >> w;) words.push_back(w);
  const size_t n = words.size();
  if (n < 2) return tries;
  const FontStyleWord* last = font_style_word_find(words[n - 1].c_str());
  if (!last) return tries;
  NativeFaceTry one{joined(words, n - 1), NATIVE_WEIGHT_NORMAL, false};
  apply_word(*last, &one);
  tries.push_back(one);
  // Three words are needed here so that at least one is left for the face.
  const FontStyleWord* second = n >= 3 ? font_style_word_find(words[n - 2].c_str()) : nullptr;
  if (!second) return tries;
  NativeFaceTry two{joined(words, n - 2), NATIVE_WEIGHT_NORMAL, false};
  // The last word is applied second so that it overrides: "Light Bold" sets 300, then 700.
  apply_word(*second, &two);
  apply_word(*last, &two);
  tries.push_back(two);
  return tries;
}

namespace {

// n / d to the nearest integer, halves up (d > 0).
int64_t round_div(int64_t n, int64_t d)
{
  // Division truncates toward zero, so a negative quotient with a remainder is lowered by one: -7
  // / 4 has t = -10, q = -1, and gives -2.
  const int64_t t = 2 * n + d, q = t / (2 * d);
  return (t % (2 * d) != 0 && t < 0) ? q - 1 : q;
}

// The system's MulDiv: a x b / c to the nearest integer, halves away from zero.
int64_t mul_div(int64_t a, int64_t b, int64_t c)
{
  const int64_t p = a * b;
  return p < 0 ? -((-p + c / 2) / c) : (p + c / 2) / c;
}

}  // namespace

bool native_font_sizing(int size, int usepoints, int dpi, const NativeFaceMetrics& m, NativeSizing* out)
{
  // Points go through the resolution first, so only the pixels are bounded.
  const int64_t height = usepoints ? -mul_div(size, dpi, 72) : size;
  // Bounding the height before the multiplication keeps the products below small for 64 bits.
  if (height == 0 || height > NATIVE_PPEM_MAX || height < -NATIVE_PPEM_MAX || m.units_per_em <= 0) return false;
  int64_t ascent = m.win_ascent, descent = m.win_descent;
  // The hhea descender is negative below the baseline, so its sign is turned to match
  // usWinDescent.
  if (!m.has_os2 || ascent + descent <= 0) ascent = m.hhea_ascender, descent = -m.hhea_descender;
  if (ascent + descent <= 0) return false;
  // With 2048 units per em, ascent 1900 and descent 500, height 24 gives 49152 / 2400, an em of
  // 20; the line is then 19 above and 5 below.
  const int64_t ppem = height > 0 ? round_div(height * m.units_per_em, ascent + descent) : -height;
  // A positive height can still round to an em of 0. The result is written only after this last
  // check.
  if (ppem < 1 || ppem > NATIVE_PPEM_MAX) return false;
  out->ppem = static_cast<int32_t>(ppem);
  out->ascent = static_cast<int32_t>(round_div(ascent * ppem, m.units_per_em));
  out->descent = static_cast<int32_t>(round_div(descent * ppem, m.units_per_em));
  return true;
}

NativeFaceMetrics native_face_metrics(FT_Face face)
{
  NativeFaceMetrics m{face->units_per_EM, false, 0, 0, face->ascender, face->descender};
  // FreeType marks an absent OS/2 table with version 0xFFFF.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    m.has_os2 = true;
    m.win_ascent = os2->usWinAscent;
    m.win_descent = os2->usWinDescent;
  }
  if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    m.hhea_ascender = hhea->Ascender;
    m.hhea_descender = hhea->Descender;
  }
  return m;
}

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. Out-of-range values are clamped
// first, as casting them to int would be undefined.
int native_round(double v)
{
  const double r = std::nearbyint(v);
  if (!(r > -2147483648.0)) return INT32_MIN;  // NaN too
  return r < 2147483647.0 ? static_cast<int>(r) : INT32_MAX;
}

namespace {

// A scale as 16.16 fixed point, cut toward zero: 1.5 gives 98304.
FT_Fixed fixed_of(double scale)
{
  const double v = std::trunc(scale * 65536.0);
  if (!(v > -2147483648.0)) return INT32_MIN;
  return v < 2147483647.0 ? static_cast<FT_Fixed>(v) : INT32_MAX;
}

}  // namespace

bool native_glyph_load(const NativeStyleFont& style, FT_UInt index, bool antialias, double scale_x, double scale_y,
                       NativeGlyph* out)
{
  FT_Face face = style.face;
  if (FT_Load_Glyph(face, index, antialias ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  // Emboldening widens the slot's metrics, so it has to come before they are read.
  if (style.embolden) FT_GlyphSlot_Embolden(slot);
  if (style.oblique) FT_GlyphSlot_Oblique(slot);
  const FT_Glyph_Metrics& m = slot->metrics;
  out->a = m.horiBearingX / 64.0;
  out->b = m.width / 64.0;
  // C takes what is left, so the three add up to the advance; it is negative when the ink runs
  // past it.
  out->c = m.horiAdvance / 64.0 - out->a - out->b;
  // Only outlines can be transformed; a face's own bitmap keeps its size.
  if ((scale_x != 1.0 || scale_y != 1.0) && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    const FT_Matrix scale = {fixed_of(scale_x), 0, 0, fixed_of(scale_y)};
    FT_Outline_Transform(&slot->outline, &scale);
  }
  // The limit is tested on the scaled outline, the one to be rendered. The widths are already in
  // out by now, so only a true result makes it complete.
  if (!tt_outline_fits(slot) || FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return false;
  out->bitmap = &slot->bitmap;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  return true;
}
