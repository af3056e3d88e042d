// Text records of the inbuilt engine: glyph outlines of a FreeType face
// added to the stroker as closed sub-paths along the pen.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>

// One UTF-8 character of text at *pos: a byte below 0x80, or a two-byte
// sequence. Any other sequence is consumed whole and gives 0 (glyph 0 is
// drawn for it). Never reads past the terminating NUL. false at the end.
bool vec_utf8_next(const char* text, size_t* pos, uint32_t* code, bool* decoded);

// Adds the glyphs of text in the face at size (72 dpi) from the pen, whose
// x advances by each glyph's advance. The face's own size is active again
// afterwards. A glyph that does not load ends the text; false on a
// stroker error.
bool vec_trace_text(FT_Stroker stroker, FT_Face face, int32_t size, const char* text, double* pen_x, double* pen_y);
