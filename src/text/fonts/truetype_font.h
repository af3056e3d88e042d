// The engine's own record of a kind-4 font and its glyph access, for the
// engine's files, the vector engines and the tests.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "text/fonts/font_handle.h"

struct FileHandle;

// One rendered glyph kept for codes 0 to 255.
struct GlyphCacheEntry {
  FT_Glyph glyph;   // an FT_BitmapGlyph, or none
  int32_t advance;  // the slot's horizontal advance, 26.6 pixels
};

struct TrueTypeFont {
  // The face's stream over the file layer: the file, the face's window in it.
  FT_StreamRec stream;
  FileHandle* stream_file;
  uint32_t base_offset;
  uint32_t length;
  FT_Face face;
  FileHandle* file;  // closed when the record is freed
  int32_t hres, vres;    // dots per inch
  int32_t size_value;    // the em size in pixels (pixel mode) or the size in points
  char temp_name[1024];  // a collection face copied out, deleted with the record
  int32_t temporary;
  int32_t cache;  // the glyph tables are on
  GlyphCacheEntry antialiased[256];
  GlyphCacheEntry monochrome[256];
};

// What tt_glyph_get hands back: the bitmap lives in the glyph table or in
// the face's slot (until the next load).
struct TtGlyph {
  int32_t left, top;
  int32_t advance;  // 26.6
  const FT_Bitmap* bitmap;
};

inline TrueTypeFont* tt_font_data(const FontHandle* font) { return static_cast<TrueTypeFont*>(font->engine_data); }

// Loads (or takes from the tables) the glyph of code and index in the style
// (BOLD, ITALIC, ANTIALIAS): 1, or 0 when it cannot be had (skipped).
int tt_glyph_get(TrueTypeFont* tt, uint32_t code, FT_UInt index, int style, TtGlyph* out);
// The baseline for a line of height: from 'A', 'À', 'Ä' and 'q' at the
// current size, height * 3 / 4 when none of them has a glyph.
int tt_baseline_estimate(TrueTypeFont* tt, int height);
// Empties both glyph tables.
void tt_glyph_tables_flush(TrueTypeFont* tt);
