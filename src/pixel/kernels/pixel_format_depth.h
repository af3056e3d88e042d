// The colour depth in bits of a PixelFormat code.
#pragma once

// 15 for codes 0-3, 16 for 4-7, 24 for 8-9, 32 for 10-13, 0 for unknown codes.
int pixel_format_depth(int format);
