/*
 * Renders glyphs of one font face with FreeType and serves them through the function in a
 * TextFace. glyph_of answers from a cache and calls render for a code it has not met before. The
 * pixel pointers it gives out lead into that cache, which lives until coverage_face_close.
 */
#include "platform/fonts/coverage_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <new>
#include <unordered_map>
#include <vector>

struct CoverageFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ascent = 0, line_height = 0;
  struct Glyph {
    std::vector<uint8_t> pixels;
    GlyphCoverage view{};
    bool found = false;
  };
  // Entries of an unordered_map stay in place when it grows, so pixel pointers given out earlier
  // remain valid. Erasing an entry would break them.
  std::unordered_map<uint32_t, Glyph> glyphs;
};

namespace {

int pixels_of(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }  // 26.6 rounded up

CoverageFace::Glyph render(CoverageFace* f, uint32_t code)
{
  CoverageFace::Glyph g;
  // Index 0 is the font's missing glyph, treated here as not found.
  FT_UInt index = FT_Get_Char_Index(f->face, code);
  if (!index || FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return g;
  const FT_GlyphSlot slot = f->face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  g.found = true;
  g.view.width = static_cast<int>(b.width);
  g.view.height = static_cast<int>(b.rows);
  g.view.pitch = g.view.width;
  g.view.left = slot->bitmap_left;
  g.view.top = slot->bitmap_top;
  // Rounded to the nearest pixel: 600/64 gives 9, 610/64 gives 10.
  g.view.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // A glyph without a bitmap, such as a space, still counts as found and keeps its advance.
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || !b.buffer || !b.width || !b.rows) {
    g.view.width = g.view.height = 0;
    return g;
  }
  g.pixels.resize(static_cast<size_t>(b.width) * b.rows);
  // FreeType's rows can be padded, so the source steps by its pitch while the copy is packed to
  // the width.
  for (unsigned row = 0; row < b.rows; row++)
    for (unsigned col = 0; col < b.width; col++)
      g.pixels[static_cast<size_t>(row) * b.width + col] = b.buffer[static_cast<long>(row) * b.pitch + col];
  return g;
}

bool glyph_of(void* self, uint32_t code, GlyphCoverage* out)
{
  auto* f = static_cast<CoverageFace*>(self);
  auto at = f->glyphs.find(code);
  if (at == f->glyphs.end()) {
    try {
      at = f->glyphs.emplace(code, render(f, code)).first;
    } catch (const std::bad_alloc&) {
      // Nothing was cached, so the next request tries again.
      return false;
    }
  }
  CoverageFace::Glyph& g = at->second;
  // Codes the font lacks are cached too, which saves rendering attempts on repeated requests.
  if (!g.found) return false;
  *out = g.view;
  out->pixels = g.pixels.empty() ? nullptr : g.pixels.data();
  return true;
}

}  // namespace

CoverageFace* coverage_face_open(const char* file, int index, int pixel_size)
{
  auto* f = new (std::nothrow) CoverageFace;
  if (!f) return nullptr;
  if (FT_Init_FreeType(&f->library) != 0) {
    delete f;
    return nullptr;
  }
  if (FT_New_Face(f->library, file, index, &f->face) != 0 || FT_Set_Pixel_Sizes(f->face, 0, pixel_size) != 0) {
    coverage_face_close(f);
    return nullptr;
  }
  const FT_Size_Metrics& m = f->face->size->metrics;
  f->ascent = pixels_of(m.ascender);
  f->line_height = pixels_of(m.height);
  return f;
}

void coverage_face_close(CoverageFace* f)
{
  if (!f) return;
  // The face goes first: FT_Done_FreeType destroys the library's remaining faces, and the face
  // pointer would then dangle.
  if (f->face) FT_Done_Face(f->face);
  if (f->library) FT_Done_FreeType(f->library);
  delete f;
}

TextFace coverage_text_face(CoverageFace* f) { return TextFace{f->ascent, f->line_height, f, glyph_of}; }
