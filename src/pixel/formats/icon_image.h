// The image data of one icon entry: what follows its 40-byte header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

struct FileHandle;

// Bytes of one row of the 1-bit transparency mask: padded to 4 bytes.
int icon_mask_row_bytes(int width);
// Bytes icon_write_image_data writes (the header not included).
size_t icon_image_data_size(int width, int height);

// Writes the colour rows as 32-bit little-endian ARGB pixels, last row first,
// then the mask (a bit set where alpha is 0, most significant bit first),
// also last row first. pixels holds height rows of row_pixels values. With a
// buffer the data goes to buffer + 40 (the caller writes the header into the
// first 40 bytes); otherwise to the file, where a short write gives ERR_WRITE.
// A width or height below 1 gives ERR_BADDIMENSIONS.
ErrorCode icon_write_image_data(const uint32_t* pixels, int width, int height, int row_pixels,
                                uint8_t* buffer, FileHandle* file);
