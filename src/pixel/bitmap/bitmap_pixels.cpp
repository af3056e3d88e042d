/*
 * Converts between 0xAARRGGBB arrays and the stores behind bitmap handles, by rectangle or by
 * single pixel. Rectangles are checked or clipped against a locked store and passed to the pixel
 * kernels; bitmap_read_argb turns to pixel_fetch_rgb for formats it does not give to a kernel.
 * bitmap_from_pixels offers its array to the adapter first when asked to, then builds the bitmap,
 * mask and alpha plane itself with the other functions here.
 */
#include "pixel/bitmap/bitmap_pixels.h"

#include <cstring>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/kernels/mask_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

inline bool inside(const BitmapLock& l, int x, int y) { return x >= 0 && y >= 0 && x < l.width && y < l.height; }

// The modulo counts pixels, so the pixel index is formed first and then multiplied by the pixel
// size: modulo 8 with 2 bytes per pixel puts (3, 1) at byte (8 + 3) * 2 = 22. Widening before the
// multiplication keeps large offsets out of int arithmetic.
inline uint8_t* byte_at(const BitmapLock& l, int x, int y) {
  return static_cast<uint8_t*>(l.pixels) + (static_cast<ptrdiff_t>(l.modulo) * y + x) * l.bytes_per_pixel;
}

}  // namespace

BitmapHandle* alpha_from_argb(const uint32_t* pixels, int width, int height, int pixels_per_row) {
  BitmapHandle* alpha = alpha_plane_new(width, height, 0, nullptr, 0);
  if (!alpha) return nullptr;
  ScopedLock lock(alpha, 0);
  if (!lock) {
    plane_free(alpha);
    return nullptr;
  }
  pix_extract_alpha(pixels, width, height, pixels_per_row, lock.pixels<uint8_t>(), lock->modulo);
  return alpha;
}

ErrorCode bitmap_from_pixels(const uint32_t* pixels, int key, int width, int height, int pixels_per_row, int hardware,
                             int transparency, const BitmapHandle* friend_bitmap, BitmapHandle** out_bitmap,
                             BitmapHandle** out_mask, BitmapHandle** out_alpha) {
  if (hardware) {
    // Reads the opposite way to its name: 0 after the call means the adapter built the bitmap, any
    // other value continues with the code below. Starting at 1 makes an adapter that leaves it
    // alone count as not having built one.
    int handled = 1;
    BitmapHandle* alpha = nullptr;
    ErrorCode err = adapter_bitmap_from_pixels(pixels, key, width, height, pixels_per_row, transparency,
                                               friend_bitmap, out_bitmap, &alpha, &handled);
    if (err) return err;
    if (!handled) {
      if (out_mask) *out_mask = nullptr;
      if (out_alpha && alpha) *out_alpha = alpha;
      return ERR_NONE;
    }
  }
  BitmapHandle* bitmap = bitmap_new(width, height, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  // bitmap_write_argb takes its row length in bytes, hence the * 4.
  bitmap_write_argb(pixels, 0, 0, pixels_per_row * 4, bitmap, 0, 0, width, height);
  BitmapHandle* mask = nullptr;
  // Opaque white written with its alpha byte, 0xFFFFFFFF, is also -1 and gives no mask; 0xFFFFFF
  // makes white the key.
  if (key != -1) {
    mask = mask_new(bitmap, width, height, 1, nullptr, 0);
    ScopedLock lock(mask, 0);
    if (!lock) {
      plane_free(mask);
      bitmap_free(bitmap);
      return ERR_ALLOCMASK;
    }
    mask_from_colorkey32(pixels, lock.pixels<uint8_t>(), width, height, lock->modulo,
                         static_cast<uint32_t>(key) & 0xFFFFFF, pixels_per_row, 0xFFFFFF);
  }
  // The last step that can fail. This function has stored no output of its own yet, so a failure
  // only has to free the mask and the bitmap.
  if (hardware && transparency == 2) {
    BitmapHandle* alpha = alpha_from_argb(pixels, width, height, pixels_per_row);
    if (!alpha) {
      plane_free(mask);
      bitmap_free(bitmap);
      return ERR_ALLOCALPHA;
    }
    if (out_alpha)
      *out_alpha = alpha;
    else
      plane_free(alpha);
  }
  *out_bitmap = bitmap;
  if (out_mask)
    *out_mask = mask;
  else
    plane_free(mask);
  return ERR_NONE;
}

void bitmap_write_argb(const uint32_t* pixels, int srcx, int srcy, int bytes_per_row, BitmapHandle* bitmap, int dstx,
                       int dsty, int width, int height) {
  ScopedLock lock(bitmap, 0);
  if (!lock || !clip_one(dstx, dsty, lock->width, lock->height, width, height)) return;
  int src_modulo = bytes_per_row / 4;
  if (lock->bytes_per_pixel == 4)
    pix_convert32(pixels, lock.pixels<uint32_t>(), srcx, srcy, dstx, dsty, width, height, src_modulo, lock->modulo,
                  lock->format);
  else if (lock->bytes_per_pixel == 2)
    pix_convert32_to16(pixels, lock.pixels<uint16_t>(), srcx, srcy, dstx, dsty, width, height, src_modulo,
                       lock->modulo, lock->format);
}

uint32_t* bitmap_read_argb(const BitmapHandle* bitmap, int x, int y, int width, int height, int lock_flags) {
  if (width <= 0 || height <= 0) return nullptr;
  ScopedLock lock(bitmap, lock_flags);
  // A rectangle that sticks out is refused, not clipped as in bitmap_write_argb. The sums are
  // 64-bit because x = 2147483647 with width 1 would overflow an int.
  if (!lock || x < 0 || y < 0 || int64_t{x} + width > lock->width || int64_t{y} + height > lock->height)
    return nullptr;
  auto* out = static_cast<uint32_t*>(mem_alloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0));
  if (!out) return nullptr;
  const int f = lock->format;
  if (f == PIXFMT_RGB565 || (f >= 10 && f <= 13)) {
    pix_to_argb(lock->pixels, out, PixelRect{x, y, width, height}, lock->modulo, lock->bytes_per_pixel, f);
    return out;
  }
  // The slower route for the remaining formats; 3- and 4-byte pixels come out of it with a zero
  // top byte.
  for (int r = 0; r < height; r++)
    for (int c = 0; c < width; c++) out[static_cast<size_t>(r) * width + c] = pixel_fetch_rgb(&*lock, x + c, y + r);
  return out;
}

// Does no bounds check: callers test x and y against the lock first. An unknown pixel size reads
// as 0.
uint32_t pixel_fetch_rgb(const BitmapLock* lock, int x, int y) {
  const uint8_t* p = byte_at(*lock, x, y);
  switch (lock->bytes_per_pixel) {
    case 2: {
      uint16_t w;
      std::memcpy(&w, p, 2);
      return pixel_to_argb(w, lock->format, 0);
    }
    case 3:
      // BGR24 holds blue first: the bytes 30 20 10 (hex) give 0x102030, while the other 3-byte
      // order reads them as 0x302010.
      if (lock->format == PIXFMT_BGR24) return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    case 4: {
      uint32_t w;
      std::memcpy(&w, p, 4);
      return pixel32_to_native(lock->format, w) & 0xFFFFFF;
    }
    default: return 0;
  }
}

uint32_t bitmap_read_pixel(const BitmapHandle* handle, int x, int y, int is_mask) {
  ScopedLock lock(handle, BMLOCK_READ_ONLY);
  if (!lock || !inside(*lock, x, y)) return 0;
  // A mask's modulo is in bytes while x counts bits, so the row is found first and the bit within
  // it second.
  if (is_mask) return static_cast<uint32_t>(mask_bit(row_at(lock.pixels<const uint8_t>(), lock->modulo, y), x));
  return pixel_fetch_rgb(&*lock, x, y);
}

void bitmap_write_pixel(BitmapHandle* handle, int x, int y, uint32_t colour_or_mode, int is_mask) {
  if (!handle) return;
  // The adapter writes to the store itself, so this route returns before anything is locked. Masks
  // never take it.
  if (!is_mask && (bitmap_is_video_store(handle) || (display_adapter_caps() & ADAPTER_CAP_WRITE_PIXEL))) {
    uint32_t flags = adapter_draw_flags(handle);
    adapter_write_pixel(handle->store, x, y, adapter_draw_colour(colour_or_mode, flags), flags);
    return;
  }
  ScopedLock lock(handle, 0);
  if (!lock || !inside(*lock, x, y)) return;
  if (is_mask) {
    uint8_t* row = row_at(lock.pixels<uint8_t>(), lock->modulo, y);
    switch (static_cast<int>(colour_or_mode)) {
      case MASKVISIBLE:
      case MASKVANILLACOPY:
      case MASKOR: mask_bit_set(row, x); break;
      case MASKINVISIBLE: mask_bit_clear(row, x); break;
      case MASKXOR: mask_bit_toggle(row, x); break;
      default: break;
    }
    return;
  }
  uint32_t v = argb_to_pixel(colour_or_mode, lock->format, 0);
  uint8_t* p = byte_at(*lock, x, y);
  switch (lock->bytes_per_pixel) {
    case 2: {
      uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(p, &w, 2);
      break;
    }
    case 3:
      p[0] = static_cast<uint8_t>(v >> 16);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v);
      break;
    case 4: std::memcpy(p, &v, 4); break;
    default: break;
  }
}
