// Reading video bitmaps back as ARGB, and the plain copies that software
// paths work on in their place.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/mem.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/kernels/pixel_format.h"

namespace {

// One stored pixel of any format as 0xAARRGGBB: the 32-bit words keep their
// alpha byte, 16-bit and 3-byte pixels get alpha 0.
uint32_t to_argb(const uint8_t* p, int format) {
  switch (pixel_format_bytes(format)) {
    case 4: {
      uint32_t w;
      std::memcpy(&w, p, 4);
      switch (format) {
        case PIXFMT_BGRA32: return __builtin_bswap32(w);
        case PIXFMT_RGBA32: return std::rotr(w, 8);
        case PIXFMT_ABGR32: return std::rotr(__builtin_bswap32(w), 8);
        default: return w;
      }
    }
    case 3:
      if (format == PIXFMT_BGR24) return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    case 2: {
      uint8_t r, g, b;
      pixel_read_rgb(p, format, &r, &g, &b);
      return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
    default: return 0;
  }
}

// Converts the part of the rectangle (x, y, w, h) that lies inside a
// src_w x src_h store; the rest of out stays as it is.
void rows_to_argb(const uint8_t* base, int64_t row_bytes, int format, int src_w, int src_h, int x, int y, int w,
                  int h, uint32_t* out) {
  const int bpp = pixel_format_bytes(format);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + w, src_w), y1 = std::min<int64_t>(int64_t{y} + h, src_h);
  for (int64_t r = y0; r < y1; r++) {
    const uint8_t* s = base + row_bytes * r;
    uint32_t* d = out + (r - y) * static_cast<int64_t>(w);
    for (int64_t c = x0; c < x1; c++) d[c - x] = to_argb(s + c * bpp, format);
  }
}

}  // namespace

ErrorCode video_bitmap_read_argb(const BitmapHandle* video, int x, int y, int w, int h, int* out_has_alpha,
                                 uint32_t** out_pixels) {
  if (!video || w <= 0 || h <= 0) return ERR_MEM;
  auto* out = static_cast<uint32_t*>(mem_alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 1));
  if (!out) return ERR_MEM;
  int has_alpha = 0;
  if (!bitmap_is_video_store(video)) {  // emulated: a plain store behind the handle
    ScopedLock lock(video, BMLOCK_READ_ONLY);
    if (!lock) {
      mem_free(out);
      return ERR_LOCKBMAP;
    }
    rows_to_argb(lock.pixels<const uint8_t>(), int64_t{lock->modulo} * lock->bytes_per_pixel, lock->format,
                 lock->width, lock->height, x, y, w, h, out);
    has_alpha = video->video_alpha;
  } else {
    int32_t alpha_flag = 0, format = -1;
    void* pixels = adapter_read_video_pixels(video->store, &alpha_flag, &format);
    if (!pixels || !pixel_format_bytes(format)) {
      if (pixels) adapter_free_video_pixels(pixels);
      mem_free(out);
      return ERR_READVIDEOPIXELS;
    }
    // Alpha lives in byte 3 of the 32-bit formats 10 and 13 and in byte 0 of
    // 11 and 12; no other format carries it.
    if (alpha_flag && (format < PIXFMT_ARGB32 || format > PIXFMT_ABGR32)) {
      adapter_free_video_pixels(pixels);
      mem_free(out);
      return ERR_WRONGUSAGE;
    }
    rows_to_argb(static_cast<const uint8_t*>(pixels), int64_t{video->width} * pixel_format_bytes(format), format,
                 video->width, video->height, x, y, w, h, out);
    adapter_free_video_pixels(pixels);
    has_alpha = alpha_flag != 0;
  }
  *out_has_alpha = has_alpha;
  *out_pixels = out;
  return ERR_NONE;
}

ErrorCode adapter_read_pixels(const BitmapHandle* video, int x, int y, BitmapHandle* bitmap, int width, int height,
                              BitmapHandle** out_alpha) {
  int has_alpha = 0;
  uint32_t* pixels = nullptr;
  ErrorCode code = video_bitmap_read_argb(video, x, y, width, height, &has_alpha, &pixels);
  if (code) return code;
  bitmap_write_argb(pixels, 0, 0, width * 4, bitmap, 0, 0, width, height);
  if (has_alpha && out_alpha) {
    *out_alpha = alpha_from_argb(pixels, width, height, width);
    if (!*out_alpha) code = ERR_ALLOCALPHA;
  }
  mem_free(pixels);
  return code;
}

ErrorCode readable_source(const BitmapHandle* bitmap, const BitmapHandle* alpha, ReadableSource* out) {
  out->bitmap = bitmap;
  out->alpha = alpha;
  if (!bitmap_is_video_store(bitmap)) return ERR_NONE;
  BitmapHandle* plain = bitmap_new(bitmap->width, bitmap->height, 0, nullptr);
  if (!plain) return ERR_BITMAP;
  out->copies.bitmap = plain;
  BitmapHandle* read_alpha = nullptr;
  if (ErrorCode code = adapter_read_pixels(bitmap, 0, 0, plain, bitmap->width, bitmap->height, &read_alpha)) return code;
  out->bitmap = plain;
  if (read_alpha) out->alpha = out->copies.alpha = read_alpha;
  return ERR_NONE;
}
