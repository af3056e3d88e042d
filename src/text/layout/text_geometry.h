// Geometry and alignment of a laid-out text: where its planes start and how
// large they are, the first-line offset of a one-line Print, and the shifts
// of RIGHT, CENTER and JUSTIFIED lines. Sums are 64-bit; the planes check
// that the size fits.
#pragma once

#include <cstdint>

#include "text/layout/text_layout.h"

struct TextGeometry {
  int64_t left_offset;  // the smallest x reached, zero or negative
  int64_t top_offset;   // the smallest style top margin, zero or negative
  int64_t width, height;
  int64_t first_line_offset;
};

// With more than one line the first-line offset is 0; otherwise every run
// moves left by first_line_offset (Print's start x), which is kept. Then the
// offsets and size (the width cut to the wrap width when one is set) and the
// alignment. The layout must hold runs.
void text_align(TextLayout* layout, int64_t first_line_offset, int64_t wrap, int alignment, TextGeometry* out);
