// A font file rendered by FreeType to 8-bit coverage at one pixel size, each
// glyph rendered once and kept. One thread at a time.
#pragma once

#include "platform/fonts/text_face.h"

struct CoverageFace;

// NULL when FreeType cannot open the face or size it.
CoverageFace* coverage_face_open(const char* file, int index, int pixel_size);
void coverage_face_close(CoverageFace* face);
// The face's metrics and glyphs; valid until the face is closed.
TextFace coverage_text_face(CoverageFace* face);
