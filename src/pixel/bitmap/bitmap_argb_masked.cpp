/*
 * Builds the word array in two passes: bitmap_read_argb fills it with the picture, then the loop
 * rewrites each word in place with its final alpha and colour. At most one plane, the mask or the
 * alpha plane, is locked and consulted, and its lock lasts until the function returns.
 */
#include "pixel/bitmap/bitmap_argb_masked.h"

#include <cstddef>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// True when the plane's lock holds the rectangle.
bool plane_holds(const ScopedLock& l, int x, int y, size_t width, size_t height) {
  return l && x >= 0 && y >= 0 && static_cast<size_t>(x) + width <= static_cast<size_t>(l->width) &&
         static_cast<size_t>(y) + height <= static_cast<size_t>(l->height);
}

}  // namespace

uint32_t* bitmap_read_argb_masked(const BitmapHandle* bitmap, int x, int y, int width, int height,
                                  const BitmapHandle* mask, const BitmapHandle* alpha, int colour_key,
                                  int mask_to_alpha, int lock_flags) {
  if (width < 0 || height < 0) return nullptr;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // Dividing keeps the check itself from overflowing; a zero width skips the division.
  if (w && h > SIZE_MAX / 4 / w) return nullptr;
  const bool keyed = colour_key != -1;
  // A mask wanted for neither alpha nor key is passed over, and the alpha plane, if there is one,
  // is used instead.
  const bool use_mask = mask && (mask_to_alpha || keyed);
  const BitmapHandle* plane = use_mask ? mask : alpha;
  ScopedLock planes(plane, BMLOCK_READ_ONLY);
  // Checked before the pixels are read, so a refusal here has no array to free.
  if (plane && !plane_holds(planes, x, y, w, h)) return nullptr;
  uint32_t* out = bitmap_read_argb(bitmap, x, y, width, height, lock_flags);
  if (!out) return nullptr;
  const uint32_t key = static_cast<uint32_t>(colour_key) & 0xFFFFFF;
  for (size_t r = 0; r < h; r++) {
    uint32_t* row = out + r * w;
    const uint8_t* bits = plane ? row_at(planes.pixels<const uint8_t>(), planes->modulo, y + static_cast<int>(r))
                                : nullptr;
    for (size_t c = 0; c < w; c++) {
      uint32_t colour = row[c] & 0xFFFFFF, a = 0xFF;
      if (use_mask) {
        bool visible = mask_bit(bits, x + static_cast<int>(c));
        if (mask_to_alpha && !visible) a = 0;
        if (keyed && !visible) colour = key;
      } else if (plane) {
        a = bits[x + c];
        if (a == 0 && keyed) colour = key;
      }
      row[c] = a << 24 | colour;
    }
  }
  return out;
}
