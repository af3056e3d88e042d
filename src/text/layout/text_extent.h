// The measure of one run of text in one style: what the font measures, with
// synthetic bold and italic where the font does not draw them itself, and
// the style margins of edge and shadow. TextWidth and TextExtent measure
// with it, and so does the layout for every run.
#pragma once

#include "base/error_codes.h"
#include "text/fonts/font_handle.h"
#include "text/text_style.h"

// The style's font (the built-in one when it has none yet).
FontHandle* text_style_font(const TextStyle* style);
ErrorCode text_style_extent(const char* text, int length, int encoding, RunExtent* out, const TextStyle* style);
// The offset of a shadow of that size and direction (any direction outside
// 0 to 7 is south-east).
void text_shadow_offset(int size, int direction, int* dx, int* dy);
