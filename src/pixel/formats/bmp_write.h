// The BMP writer: 24-bit bottom-up pictures with the 54-byte header, each
// row padded with zero bytes to a multiple of 4.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

// Bytes of one row of width pixels: 3 x width + (width mod 4).
inline int64_t bmp_row_bytes(int64_t width) { return 3 * width + width % 4; }

// Writes width x height ARGB words (rows top-down, contiguous). 0, or
// ERR_WRONGUSAGE (a file past the 32-bit size field), ERR_WRITEFILE (name in
// ErrorArgs), ERR_MEM, ERR_WRITE, ERR_CLOSEFILE.
ErrorCode image_write_bmp(const char* name, const uint32_t* pixels, int width, int height);
