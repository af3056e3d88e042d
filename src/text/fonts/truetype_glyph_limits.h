// Bounds on what one glyph may cost, shared by the opener and the glyph
// loader: a glyph too large is skipped as a failed one is.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// The largest outline box, either way, that is rendered.
constexpr int TT_GLYPH_PIXELS_MAX = 4096;

// True unless the slot holds an outline whose box exceeds the limit.
bool tt_outline_fits(FT_GlyphSlot slot);
// FT_Load_Glyph without the auto-hinter, then FT_Render_Glyph with 8-bit
// coverage; 1 on success.
int tt_load_rendered(FT_Face face, FT_UInt index);
