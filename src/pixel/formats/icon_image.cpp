/*
 * Turns a top-down ARGB picture into the bottom-up colour rows and mask of an icon entry. Both
 * parts are filled in one pass over the source, which needs a cleared destination because mask
 * bits are only ever set. The size is worked out first, and its 0 for bad dimensions stops the
 * write. The data then goes straight into the caller's buffer, or into a temporary block written
 * to the file in one call.
 */
#include "pixel/formats/icon_image.h"

#include <algorithm>

#include "core/files/file_handle.h"
#include "base/mem.h"

// Widths 1 to 32 give 4 bytes, 33 gives 8.
int icon_mask_row_bytes(int width) { return ((width + 31) >> 3) & ~3; }

size_t icon_image_data_size(int width, int height)
{
  if (width < 1 || height < 1) return 0;
  return (size_t(width) * 4 + size_t(icon_mask_row_bytes(width))) * size_t(height);
}

namespace {

void put_u32_le(uint8_t* out, uint32_t v) {
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
  out[3] = uint8_t(v >> 24);
}

// Fills data (icon_image_data_size bytes, zeroed) with the rows and the mask.
void fill_image_data(const uint32_t* pixels, int width, int height, int row_pixels,
                     uint8_t* data) {
  const size_t colour_row = size_t(width) * 4;
  const size_t mask_row = size_t(icon_mask_row_bytes(width));
  uint8_t* mask = data + colour_row * height;
  for (int row = 0; row < height; ++row) {
    const uint32_t* src = pixels + size_t(height - 1 - row) * size_t(row_pixels);
    uint8_t* colour = data + colour_row * row;
    uint8_t* bits = mask + mask_row * row;
    for (int x = 0; x < width; ++x) {
      put_u32_le(colour + 4 * size_t(x), src[x]);
      // Pixel 10 sets 0x20 in byte 1. Partly transparent pixels leave their bit clear.
      if ((src[x] >> 24) == 0) bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
}

}  // namespace

ErrorCode icon_write_image_data(const uint32_t* pixels, int width, int height, int row_pixels,
                                uint8_t* buffer, FileHandle* file)
{
  const size_t size = icon_image_data_size(width, height);
  if (size == 0) return ERR_BADDIMENSIONS;
  if (buffer) {
    std::fill(buffer + 40, buffer + 40 + size, uint8_t(0));
    fill_image_data(pixels, width, height, row_pixels, buffer + 40);
    return ERR_NONE;
  }
  auto* data = static_cast<uint8_t*>(mem_alloc(size, 1));
  if (!data) return ERR_MEM;
  fill_image_data(pixels, width, height, row_pixels, data);
  const bool whole = vfs_write(file, data, size) == size;
  mem_free(data);
  return whole ? ERR_NONE : ERR_WRITE;
}
