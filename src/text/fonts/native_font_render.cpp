// Runs of a kind-3 font: each glyph placed by its ABC widths on a pen of
// fractions, kerned by the style's pairs, painted from 1-bit or 65-level
// coverage; measuring and kerning pairs.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/code_run.h"
#include "text/fonts/glyph_paint.h"
#include "text/fonts/native_font.h"
#include "text/fonts/native_font_data.h"
#include "text/text_style.h"

namespace {

// The kerning of a pair in whole pixels, from the face's 'kern' table at its size.
int kerning_of(const NativeStyleFont& s, FT_UInt left, FT_UInt right)
{
  FT_Vector v{};
  if (!left || !right || !FT_HAS_KERNING(s.face) || FT_Get_Kerning(s.face, left, right, FT_KERNING_DEFAULT, &v) != 0)
    return 0;
  return static_cast<int>(v.x / 64);
}

// Walks a run: f(code, glyph or none, kerning) for each character, the
// glyph loaded unless the character is a blank (a glyph that cannot be had
// skips its character).
template <typename F>
void walk_run(const NativeStyleFont& s, const CodeRun& run, bool antialias, double sx, double sy, F&& f)
{
  FT_UInt index = run.size() ? FT_Get_Char_Index(s.face, run[0]) : 0;
  for (size_t i = 0; i < run.size(); i++) {
    const FT_UInt next = i + 1 < run.size() ? FT_Get_Char_Index(s.face, run[i + 1]) : 0;
    const double k = i + 1 < run.size() ? kerning_of(s, index, next) * sx : 0.0;
    NativeGlyph g{};
    if (native_glyph_load(s, index, antialias, sx, sy, &g)) f(run[i], &g, k);
    index = next;
  }
}

// Whether a glyph inks anything: FreeType gives some blank glyphs a bitmap
// of a cleared pixel, where the system gives none.
bool has_bitmap(const NativeGlyph& g)
{
  const FT_Bitmap& b = *g.bitmap;
  if (!b.buffer || b.pitch <= 0) return false;
  const size_t row_bytes = b.pixel_mode == FT_PIXEL_MODE_MONO ? (b.width + 7) / 8 : b.width;
  for (unsigned y = 0; y < b.rows; y++) {
    const uint8_t* row = b.buffer + static_cast<size_t>(y) * b.pitch;
    for (size_t x = 0; x < row_bytes; x++)
      if (row[x]) return true;
  }
  return false;
}

// Room for n bytes in the font's glyph buffer: twice what is asked, so a
// run of growing glyphs allocates seldom.
bool glyph_room(NativeFont* nf, size_t n)
{
  if (n <= nf->glyph_buffer_size) return true;
  if (n > SIZE_MAX / 2) return false;
  auto* grown = static_cast<uint8_t*>(mem_alloc(2 * n, 0));
  if (!grown) return false;
  mem_free(nf->glyph_buffer);
  nf->glyph_buffer = grown;
  nf->glyph_buffer_size = 2 * n;
  return true;
}

// The glyph's bitmap as 1-bit rows (plain) or 65 levels (anti-aliased); a
// face's own bitmap of the other kind is converted. False with *out_of_memory
// when the buffer cannot grow; false alone for a bitmap of no usable kind.
bool glyph_bits(NativeFont* nf, const FT_Bitmap& b, bool antialias, GlyphBits* out, bool* out_of_memory)
{
  const bool gray = b.pixel_mode == FT_PIXEL_MODE_GRAY, mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
  if (b.pitch <= 0 || !b.buffer || (!gray && !mono)) return false;
  const size_t w = b.width, h = b.rows;
  if (!antialias && mono) {
    *out = GlyphBits{b.buffer, b.pitch, static_cast<int>(w), static_cast<int>(h), GLYPH_BITS};
    return true;
  }
  const size_t pitch = antialias ? w : (w + 7) / 8;
  if (h && pitch > SIZE_MAX / h) return *out_of_memory = true, false;
  if (!glyph_room(nf, pitch * h)) return *out_of_memory = true, false;
  uint8_t* dst = nf->glyph_buffer;
  std::memset(dst, 0, pitch * h);
  for (size_t y = 0; y < h; y++) {
    const uint8_t* src = b.buffer + y * static_cast<size_t>(b.pitch);
    uint8_t* row = dst + y * pitch;
    for (size_t x = 0; x < w; x++) {
      const unsigned v = gray ? src[x] : ((src[x / 8] >> (7 - x % 8)) & 1) * 255u;
      if (!antialias)
        row[x / 8] |= v >= 128 ? static_cast<uint8_t>(0x80 >> (x % 8)) : 0;
      else
        row[x] = static_cast<uint8_t>((v * 64 + 127) / 255);
    }
  }
  *out = GlyphBits{dst, static_cast<int>(pitch), static_cast<int>(w), static_cast<int>(h),
                   antialias ? GLYPH_LEVELS_65 : GLYPH_BITS};
  return true;
}

}  // namespace

ErrorCode native_font_render(FontHandle* font, BitmapHandle* target, int x, int y, const char* text, int length,
                             int style, int encoding, const FontClip* clip, uint32_t colour)
{
  NativeFont* nf = native_font_data(font);
  if (!target || !nf) return ERR_NONE;
  const FontClip bounds = clip ? *clip : FontClip{0, 0, target->width, target->height};
  const bool antialias = (style & TEXTSTYLE_ANTIALIAS) != 0;
  const NativeStyleFont& s = nf->styles[native_style_of(style)];
  const double sx = font->scale_x, sy = font->scale_y;
  const CodeRun run(text, length, encoding == ENCODING_UTF8);
  double pen = x;
  ErrorCode code = ERR_NONE;
  FT_UInt index = run.size() ? FT_Get_Char_Index(s.face, run[0]) : 0;
  for (size_t i = 0; i < run.size() && !code; i++) {
    const FT_UInt next = i + 1 < run.size() ? FT_Get_Char_Index(s.face, run[i + 1]) : 0;
    const FT_UInt here = index;
    index = next;
    // A blank only moves the pen.
    if (run[i] == ' ') {
      pen += s.space_width[antialias] * sx;
      continue;
    }
    NativeGlyph g{};
    if (!native_glyph_load(s, here, antialias, sx, sy, &g)) continue;
    const double k = i + 1 < run.size() ? kerning_of(s, here, next) * sx : 0.0;
    if (has_bitmap(g)) {
      GlyphBits bits{};
      bool out_of_memory = false;
      if (glyph_bits(nf, *g.bitmap, antialias, &bits, &out_of_memory)) {
        const int64_t top = std::clamp<int64_t>(int64_t{font->baseline} + y - g.top, INT32_MIN, INT32_MAX);
        glyph_paint(target, bits, native_round(g.a * sx + pen), static_cast<int>(top), bounds, colour);
      } else if (out_of_memory) {
        code = ERR_MEM;
      }
    }
    pen += (g.a + g.b + g.c) * sx + k;
  }
  return code;
}

ErrorCode native_font_extent(FontHandle* font, const char* text, int length, int style, int encoding, RunExtent* out)
{
  *out = RunExtent{};
  out->height = font->height;
  const NativeFont* nf = native_font_data(font);
  if (!nf) return ERR_NONE;
  const NativeStyleFont& s = nf->styles[native_style_of(style)];
  const double sx = font->scale_x, sy = font->scale_y;
  constexpr double kUnset = 10000;
  double left = kUnset, top = kUnset, right = 0, bottom = 0, sum = 0;
  const CodeRun run(text, length, encoding == ENCODING_UTF8);
  walk_run(s, run, (style & TEXTSTYLE_ANTIALIAS) != 0, sx, sy, [&](uint32_t, const NativeGlyph* g, double k) {
    double b = g->b * sx;
    if (has_bitmap(*g)) {
      top = std::min(top, static_cast<double>(-g->top));
      bottom = std::max(bottom, static_cast<double>(g->bitmap->rows) - g->top);
      b = std::max(static_cast<double>(g->bitmap->width), static_cast<double>(native_round(b)));
    }
    const double start = g->a * sx + sum;
    right = std::max(right, start + b);
    left = std::min(left, start);
    sum += b + (g->a + g->c) * sx + k;
  });
  out->advance = native_round(sum);
  // Without a glyph, or without ink, the start values would show.
  out->left = left == kUnset ? 0 : native_round(left);
  out->top = top == kUnset ? 0 : native_round(top);
  out->bottom = top == kUnset ? 0 : native_round(bottom);
  out->right = native_round(right);
  out->box_width = std::max(out->advance, out->right + 1);
  return ERR_NONE;
}

int native_font_kerning(FontHandle* font, const char* text, int style, int encoding)
{
  const NativeFont* nf = native_font_data(font);
  if (!nf || !text) return 0;
  const CodeRun run(text, static_cast<int>(std::strlen(text)), encoding == ENCODING_UTF8);
  if (run.size() != 2) return 0;
  const NativeStyleFont& s = nf->styles[native_style_of(style)];
  const int k = kerning_of(s, FT_Get_Char_Index(s.face, run[0]), FT_Get_Char_Index(s.face, run[1]));
  return static_cast<int>(k * font->scale_x);
}
