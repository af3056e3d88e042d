// Windows BMP pictures: 1, 4 and 8 bits with a colour table (8 bits also
// RLE8), 16 bits (5-6-5), 24 and 32 bits, stored bottom-up.
#pragma once

#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

// Reads the open file from its position (pixels 0x00RRGGBB, mem_alloc).
// 0, ERR_READ (not even the magic could be read), ERR_MEM or ERR_LOADPICTURE2.
ErrorCode image_read_bmp(FileHandle* file, int measure_only, int* width_out, int* height_out,
                         uint32_t** pixels_out);

// Decodes RLE8 data of data_size bytes from the file's position into width x
// height index bytes (bottom row first in the data, top row first in
// indices). Pixels the data does not reach are left as they are. 1, or 0
// when the row buffer cannot be allocated.
int bmp_decode_rle8(FileHandle* file, int width, int height, int64_t data_size, uint8_t* indices);
