// Copies, fills and mixes; the two pixel widths share one template each.
#include <algorithm>
#include <cstring>

#include "pixel/kernels/blit_kernels.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

template <typename T>
void copy_rect(const T* src, int sx, int sy, int smod, T* dst, int dx, int dy, int dmod, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Computed after the size test, since a negative width would turn into a huge size_t.
  size_t bytes = static_cast<size_t>(w) * sizeof(T);
  const T* s0 = pixel_at(src, smod, sx, sy);
  T* d0 = pixel_at(dst, dmod, dx, dy);
  // With no gap between rows, the rectangle is one contiguous run, and memmove copes with overlap
  // in either direction.
  if (smod == w && dmod == w) {  // both packed: one block
    std::memmove(d0, s0, bytes * static_cast<size_t>(h));
    return;
  }
  // Within one buffer, a copy downward walks the rows from the bottom so that
  // no source row is overwritten before it is read.
  bool upward = !(src == dst && smod == dmod && dy > sy);
  for (int i = 0; i < h; i++) {
    int y = upward ? i : h - 1 - i;
    // When dy equals sy, a row can overlap itself sideways, which memmove permits and memcpy does
    // not.
    std::memmove(row_at(d0, dmod, y), row_at(s0, smod, y), bytes);
  }
}

// The mask is read at sx, sy, so it lies over the source and not the destination. Rows run top
// down and whole bytes use memcpy, so source and destination must not overlap.
template <typename T>
void copy_rect_masked(const T* src, int sx, int sy, int smod, T* dst, int dx, int dy, int dmod, int w, int h,
                      const uint8_t* mask, int mmod) {
  for (int y = 0; y < h; y++) {
    const T* s = pixel_at(src, smod, sx, sy + y);
    T* d = pixel_at(dst, dmod, dx, dy + y);
    const uint8_t* m = row_at(mask, mmod, sy + y);
    int x = 0;
    // Single bits up to a byte boundary of the mask, then whole bytes.
    for (; x < w && ((sx + x) & 7); x++)
      if (mask_bit(m, sx + x)) d[x] = s[x];
    // Here sx + x is a multiple of 8 whenever 8 or more pixels remain. With sx = 5, bits 5 to 7
    // were taken singly, x is 3 and the first whole byte is m[1].
    for (; x + 8 <= w; x += 8) {
      unsigned byte = m[(sx + x) >> 3];
      // Eight clear bits leave the destination as it was; eight set bits become a single
      // fixed-size copy.
      if (byte == 0) continue;
      if (byte == 0xFF) {
        std::memcpy(d + x, s + x, 8 * sizeof(T));
        continue;
      }
      // The top bit is the leftmost pixel: 0xA0 copies pixels 0 and 2 of the eight.
      for (int b = 0; b < 8; b++)
        if (byte & (0x80u >> b)) d[x + b] = s[x + b];
    }
    // Fewer than eight pixels remain; testing them singly avoids copying beyond the width.
    for (; x < w; x++)
      if (mask_bit(m, sx + x)) d[x] = s[x];
  }
}

template <typename T>
void fill_rect(T* pixels, int x, int y, int mod, int w, int h, T value) {
  // Both tests matter: a negative w would become a huge memcpy size, and the first row is written
  // before h is looked at again.
  if (w <= 0 || h <= 0) return;
  // The rows below the first are copies of it: the copy runs wide where
  // the element-wise fill does not.
  T* first = pixel_at(pixels, mod, x, y);
  std::fill_n(first, w, value);
  // Copies from the finished first row, so that row has to be filled before this loop starts.
  for (int r = 1; r < h; r++) std::memcpy(pixel_at(pixels, mod, x, y + r), first, static_cast<size_t>(w) * sizeof(T));
}

// Unlike copy_rect_masked, the mask has its own mx, my, so one mask can be stamped anywhere in the
// pixels.
template <typename T>
void fill_masked(const uint8_t* mask, int mx, int my, int mmod, T* pixels, int x, int y, int mod, int w, int h,
                 T value) {
  for (int r = 0; r < h; r++) {
    const uint8_t* m = row_at(mask, mmod, my + r);
    T* p = pixel_at(pixels, mod, x, y + r);
    for (int i = 0; i < w; i++)
      if (mask_bit(m, mx + i)) p[i] = value;
  }
}

// Native mixing of one pixel of either width in its format.
inline uint32_t mix_pixel(uint32_t a, uint32_t b, uint32_t w, int format) {
  return pixel32_from_native(format,
                             native32_mix(pixel32_to_native(format, a), pixel32_to_native(format, b), w));
}
inline uint16_t mix_pixel(uint16_t a, uint16_t b, uint32_t w, int format) {
  return pixel16_from_native(format,
                             native16_mix(pixel16_to_native(format, a), pixel16_to_native(format, b), w));
}

template <typename T>
void mix_masked(const T* src, int sx, int sy, int smod, T* dst, int dx, int dy, int dmod, int w, int h,
                const uint8_t* mask, int mx, int my, int mmod, int level, int format) {
  // The weight belongs to the destination, the second argument of the mix. Level 255 gives weight
  // 0 and so the source colour; level 64 gives 191, mostly destination. Masking wraps a level of
  // 256 to 0.
  uint32_t weight = 255 - static_cast<uint32_t>(level & 255);
  for (int y = 0; y < h; y++) {
    const T* s = pixel_at(src, smod, sx, sy + y);
    T* d = pixel_at(dst, dmod, dx, dy + y);
    const uint8_t* m = mask ? row_at(mask, mmod, my + y) : nullptr;
    // A missing mask lets every pixel through.
    for (int x = 0; x < w; x++)
      if (!m || mask_bit(m, mx + x)) d[x] = mix_pixel(s[x], d[x], weight, format);
  }
}

}  // namespace

// Plain functions give the file-local templates a linkable name for each width; the pixel type is
// deduced from the pointers.
void pix_copy_rect32(const uint32_t* src, int sx, int sy, int smod, uint32_t* dst, int dx, int dy, int dmod, int w,
                     int h) {
  copy_rect(src, sx, sy, smod, dst, dx, dy, dmod, w, h);
}
void pix_copy_rect16(const uint16_t* src, int sx, int sy, int smod, uint16_t* dst, int dx, int dy, int dmod, int w,
                     int h) {
  copy_rect(src, sx, sy, smod, dst, dx, dy, dmod, w, h);
}
void pix_copy_rect_masked32(const uint32_t* src, int sx, int sy, int smod, uint32_t* dst, int dx, int dy, int dmod,
                            int w, int h, const uint8_t* mask, int mmod) {
  copy_rect_masked(src, sx, sy, smod, dst, dx, dy, dmod, w, h, mask, mmod);
}
void pix_copy_rect_masked16(const uint16_t* src, int sx, int sy, int smod, uint16_t* dst, int dx, int dy, int dmod,
                            int w, int h, const uint8_t* mask, int mmod) {
  copy_rect_masked(src, sx, sy, smod, dst, dx, dy, dmod, w, h, mask, mmod);
}
// The value is stored bit for bit, alpha byte included, with no conversion.
void fill_rect32(uint32_t* p, int x, int y, int mod, int w, int h, uint32_t v) { fill_rect(p, x, y, mod, w, h, v); }
void fill_rect16(uint16_t* p, int x, int y, int mod, int w, int h, uint16_t v) { fill_rect(p, x, y, mod, w, h, v); }
void pix_fill_masked32(const uint8_t* mask, int mx, int my, int mmod, uint32_t* p, int x, int y, int mod, int w, int h,
                       uint32_t v) {
  fill_masked(mask, mx, my, mmod, p, x, y, mod, w, h, v);
}
void pix_fill_masked16(const uint8_t* mask, int mx, int my, int mmod, uint16_t* p, int x, int y, int mod, int w, int h,
                       uint16_t v) {
  fill_masked(mask, mx, my, mmod, p, x, y, mod, w, h, v);
}

void pix_tint32(uint32_t* pixels, int x, int y, int mod, int w, int h, uint32_t colour, int level, int format) {
  uint32_t l = static_cast<uint32_t>(level & 255);
  // Not just a shortcut: running the mix at weight 0 would still clear the pixels' alpha bytes.
  if (l == 0) return;
  for (int r = 0; r < h; r++) {
    uint32_t* p = pixel_at(pixels, mod, x, y + r);
    // The colour is already native, so just the pixel is converted. A channel of 0 tinted towards
    // 200 at level 128 becomes 200 x 128 / 256 = 100.
    for (int i = 0; i < w; i++) p[i] = pixel32_from_native(format, native32_mix(pixel32_to_native(format, p[i]), colour, l));
  }
}
void pix_tint16(uint16_t* pixels, int x, int y, int mod, int w, int h, uint16_t colour, int level, int format) {
  // The level is cut to 8 bits before the test, so 256 also counts as 0 and changes nothing.
  uint32_t l = static_cast<uint32_t>(level & 255);
  if (l == 0) return;
  for (int r = 0; r < h; r++) {
    uint16_t* p = pixel_at(pixels, mod, x, y + r);
    for (int i = 0; i < w; i++) p[i] = pixel16_from_native(format, native16_mix(pixel16_to_native(format, p[i]), colour, l));
  }
}

// Argument order sets this apart from the tints: a high level here favours src, and both sides are
// pixels in the format.
void pix_mix_masked32(const uint32_t* src, int sx, int sy, int smod, uint32_t* dst, int dx, int dy, int dmod, int w,
                      int h, const uint8_t* mask, int mx, int my, int mmod, int level, int format) {
  mix_masked(src, sx, sy, smod, dst, dx, dy, dmod, w, h, mask, mx, my, mmod, level, format);
}
void pix_mix_masked16(const uint16_t* src, int sx, int sy, int smod, uint16_t* dst, int dx, int dy, int dmod, int w,
                      int h, const uint8_t* mask, int mx, int my, int mmod, int level, int format) {
  mix_masked(src, sx, sy, smod, dst, dx, dy, dmod, w, h, mask, mx, my, mmod, level, format);
}
