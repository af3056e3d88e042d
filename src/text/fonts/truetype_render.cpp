// Runs of a kind-4 font: decoding, kerning, the pen advance, drawing each
// glyph into a bitmap, mask or alpha plane, measuring, kerning pairs.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

#include "pixel/bitmap/bitmap_handle.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/code_run.h"
#include "text/fonts/font_handle.h"
#include "text/fonts/glyph_paint.h"
#include "text/fonts/truetype.h"
#include "text/fonts/truetype_font.h"
#include "text/text_style.h"

namespace {

int to_int(double v)
{
  if (!(v > -2147483648.0)) return INT32_MIN;
  return v < 2147483647.0 ? static_cast<int>(v) : INT32_MAX;
}

// ppem of the size value at the horizontal resolution.
int64_t ppem_of(const TrueTypeFont* tt) { return int64_t{tt->size_value} * tt->hres / 72; }

// The pen movement of advance a (26.6) and kerning k (font units). Every
// division truncates toward zero, as C's does.
int pen_advance(const FontHandle* font, const TrueTypeFont* tt, int32_t a, FT_Pos k)
{
  const int64_t x_ppem = tt->face->size->metrics.x_ppem, units = tt->face->units_per_EM;
  // A face without ppem or units per em would divide by zero.
  if (!x_ppem || !units) return to_int(std::trunc((a / 64) * font->scale_x));
  const int64_t v = (int64_t{a} * 1024 / x_ppem + int64_t{k} * 65536 / units) * ppem_of(tt) / 65536;
  return to_int(std::trunc(static_cast<double>(v) * font->scale_x));
}

// The unscaled kerning between two glyphs, when the face has kerning.
FT_Pos kerning_of(FT_Face face, FT_UInt left, FT_UInt right)
{
  if (!FT_HAS_KERNING(face) || !left || !right) return 0;
  FT_Vector v{};
  if (FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &v) != 0) return 0;
  return v.x;
}

// Walks the run: f(glyph, pen x) for each glyph that could be had, the pen
// moving by each advance with the kerning to the next character.
template <typename F>
int walk_run(FontHandle* font, const CodeRun& run, int style, F&& f)
{
  TrueTypeFont* tt = tt_font_data(font);
  int pen = 0;
  FT_UInt index = run.size() ? FT_Get_Char_Index(tt->face, run[0]) : 0;
  for (size_t i = 0; i < run.size(); i++) {
    const FT_UInt next = i + 1 < run.size() ? FT_Get_Char_Index(tt->face, run[i + 1]) : 0;
    const FT_Pos k = i + 1 < run.size() ? kerning_of(tt->face, index, next) : 0;
    TtGlyph g;
    if (tt_glyph_get(tt, run[i], index, style, &g)) {
      f(run[i], g, pen);
      pen += pen_advance(font, tt, g.advance, k);
    }
    index = next;
  }
  return pen;
}

// A glyph's coverage in the form the target takes: 8-bit bytes for
// anti-aliased drawing, 1-bit rows otherwise. A bitmap of the other form
// (a face's own bitmap strike) is converted into scratch.
struct Coverage {
  const uint8_t* rows;
  int pitch;
};

bool coverage_for(const FT_Bitmap* b, bool bytes, std::vector<uint8_t>* scratch, Coverage* out)
{
  if (b->pitch <= 0 || !b->buffer) return false;
  const bool is_bytes = b->pixel_mode == FT_PIXEL_MODE_GRAY, is_bits = b->pixel_mode == FT_PIXEL_MODE_MONO;
  if (!is_bytes && !is_bits) return false;
  if (is_bytes == bytes) {
    *out = Coverage{b->buffer, b->pitch};
    return true;
  }
  const int w = static_cast<int>(b->width), h = static_cast<int>(b->rows);
  const int pitch = bytes ? w : (w + 7) / 8;
  scratch->assign(static_cast<size_t>(pitch) * h, 0);
  for (int y = 0; y < h; y++) {
    const uint8_t* src = b->buffer + static_cast<size_t>(y) * b->pitch;
    uint8_t* dst = scratch->data() + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < w; x++) {
      if (bytes)
        dst[x] = (src[x / 8] >> (7 - x % 8) & 1) ? 255 : 0;
      else if (src[x] >= 128)
        dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  *out = Coverage{scratch->data(), pitch};
  return true;
}

void draw_glyph(BitmapHandle* target, const TtGlyph& g, int gx, int gy, const FontClip& clip, bool antialias,
                uint32_t colour, std::vector<uint8_t>* scratch)
{
  Coverage c;
  if (!coverage_for(g.bitmap, antialias, scratch, &c)) return;
  const GlyphBits bits{c.rows, c.pitch, static_cast<int>(g.bitmap->width), static_cast<int>(g.bitmap->rows),
                       antialias ? GLYPH_LEVELS_256 : GLYPH_BITS};
  glyph_paint(target, bits, gx, gy, clip, colour);
}

}  // namespace

ErrorCode tt_text_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length, int style,
                         int utf8, const FontClip* clip, uint32_t colour)
{
  if (!target || !font->engine_data) return ERR_NONE;
  const FontClip bounds = clip ? *clip : FontClip{0, 0, target->width, target->height};
  const bool antialias = (style & TEXTSTYLE_ANTIALIAS) != 0;
  const int top = y + font->baseline;
  std::vector<uint8_t> scratch;
  CodeRun run(text, length, utf8);
  walk_run(font, run, style, [&](uint32_t, const TtGlyph& g, int pen) {
    draw_glyph(target, g, x + pen + g.left, top - g.top, bounds, antialias, colour, &scratch);
  });
  return ERR_NONE;
}

ErrorCode tt_text_extent(FontHandle* font, const char* text, int length, int style, int utf8, RunExtent* out)
{
  *out = RunExtent{};
  out->height = font->height;
  if (!font->engine_data) return ERR_NONE;
  constexpr int kUnset = 10000;
  int left = kUnset, top = kUnset, right = 0, bottom = 0;
  CodeRun run(text, length, utf8);
  out->advance = walk_run(font, run, style, [&](uint32_t code, const TtGlyph& g, int pen) {
    if (code == ' ') return;
    const int gx = pen + g.left;
    left = std::min(left, gx);
    right = std::max(right, gx + static_cast<int>(g.bitmap->width));
    top = std::min(top, -g.top);
    bottom = std::max(bottom, static_cast<int>(g.bitmap->rows) - g.top);
  });
  out->left = left == kUnset ? 0 : left;
  out->top = top == kUnset ? 0 : top;
  out->right = right;
  out->bottom = bottom;
  out->box_width = std::max(out->advance, out->right + 1);
  return ERR_NONE;
}

int tt_kerning_pair(FontHandle* font, const char* text, int utf8)
{
  const TrueTypeFont* tt = tt_font_data(font);
  if (!tt) return 0;
  CodeRun run(text, static_cast<int>(std::strlen(text)), utf8);
  if (run.size() != 2) return 0;
  const FT_UInt left = FT_Get_Char_Index(tt->face, run[0]), right = FT_Get_Char_Index(tt->face, run[1]);
  const int64_t units = tt->face->units_per_EM;
  if (!left || !right || !units) return 0;
  const int64_t k = kerning_of(tt->face, left, right);
  return static_cast<int>(k * 65536 / units * ppem_of(tt) / 65536);
}
