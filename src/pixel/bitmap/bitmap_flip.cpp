/*
 * Mirrors a bitmap together with its planes in place, and builds a 1-bit mask from a transparent
 * colour. Both functions lock their handles, cut the requested size down to what the locked stores
 * hold, and then pass raw pointers and row lengths to the pixel kernels; 24-bit colour keys are
 * compared here, pixel by pixel.
 */
#include <algorithm>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/geometry/flip_rotate_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/kernels/pixel_rows.h"

ErrorCode bitmap_flip(BitmapHandle* bitmap, BitmapHandle* mask, BitmapHandle* alpha, int w, int h, int horizontal) {
  ScopedLock b(bitmap, 0), m(mask, 0), a(alpha, 0);
  // A NULL handle is left out, but one that was given and cannot be locked ends the call before
  // any plane has changed.
  if ((bitmap && !b) || (mask && !m) || (alpha && !a)) return ERR_LOCKBMAP;
  // Every plane mirrors about the same middle: the size all of them hold.
  for (const ScopedLock* l : {&b, &m, &a})
    if (*l) w = std::min(w, (*l)->width), h = std::min(h, (*l)->height);
  if (w <= 0 || h <= 0) return ERR_NONE;
  FlipJob job{};
  job.width = w;
  job.height = h;
  job.horizontal = horizontal;
  if (b) job.pixels = b->pixels, job.modulo = b->modulo, job.bytes_per_pixel = b->bytes_per_pixel;
  if (a) job.alpha = a.pixels<uint8_t>(), job.alpha_modulo = a->modulo;
  if (m) job.mask = m.pixels<uint8_t>(), job.mask_modulo = m->modulo;
  // Allocated before pix_flip runs, so ERR_MEM leaves every plane as it was.
  if (m && horizontal && !(job.scratch = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(m->modulo), 0))))
    return ERR_MEM;
  pix_flip(job);
  mem_free(job.scratch);
  return ERR_NONE;
}

BitmapHandle* mask_from_color_key(const BitmapHandle* bitmap, int w, int h, uint32_t colour) {
  BitmapHandle* mask = mask_new(bitmap, w, h, 1, nullptr, 0);
  if (!mask) return nullptr;
  ScopedLock b(bitmap, BMLOCK_READ_ONLY), m(mask, 0);
  if (!b || !m) {
    plane_free(mask);
    return nullptr;
  }
  w = std::min({w, b->width, m->width});
  h = std::min({h, b->height, m->height});
  // An empty overlap is no failure: the caller gets the cleared mask.
  if (w <= 0 || h <= 0) return mask;
  const int format = b->format;
  const uint32_t key = argb_to_pixel(colour, format, 0);
  uint8_t* bits = m.pixels<uint8_t>();
  switch (b->bytes_per_pixel) {
    case 4: {
      // The colour bytes only: 11 and 12 keep them in the upper 24 bits.
      const uint32_t compare = (format == PIXFMT_BGRA32 || format == PIXFMT_RGBA32) ? 0xFFFFFF00u : 0xFFFFFFu;
      mask_from_colorkey32(b.pixels<const uint32_t>(), bits, w, h, m->modulo, key & compare, b->modulo, compare);
      break;
    }
    case 2:
      mask_from_colorkey16(b.pixels<const uint16_t>(), bits, w, h, m->modulo, static_cast<uint16_t>(key), b->modulo);
      break;
    case 3:
      // The fetched value is compared with the colour itself, not with key; 0xFF102030 compares as
      // 0x102030. Matching pixels keep the 0 bit the mask was created with.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
          if (pixel_fetch_rgb(&*b, x, y) != (colour & 0xFFFFFF)) mask_bit_set(row_at(bits, m->modulo, y), x);
      break;
    default: break;
  }
  return mask;
}
