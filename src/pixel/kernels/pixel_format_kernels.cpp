/*
 * Runs over rectangles of raw pixels row by row, finding each row from a modulo, except in
 * pix_invert_plane, which takes its bytes as one unbroken run. The colour key functions hand a
 * per-pixel test to write_mask_row, which packs the answers into bits. The grey functions go to
 * native channels, through grey_value and back, while inversion needs no format at all. The
 * convert functions start from ARGB words and pix_to_argb leads back to them, in a form that
 * pix_extract_alpha can read. Buffers belong to the caller, and nothing is allocated.
 */
#include "pixel/kernels/pixel_format_kernels.h"

#include <cstring>

#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// Writes `count` mask bits of a row from a predicate, whole bytes at a time;
// the bits of the last byte past the count keep their values.
template <typename Visible>
void write_mask_row(uint8_t* row, int count, Visible visible) {
  // Shifting in from the right leaves the first of eight pixels in bit 7, so a byte with only
  // pixel 0 visible is 0x80. With a count of 10, one byte is stored whole and pixels 8 and 9 go
  // through mask_bit_put, which spares the other six bits.
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    unsigned byte = 0;
    for (int b = 0; b < 8; b++) byte = byte << 1 | (visible(x + b) ? 1u : 0u);
    row[x >> 3] = static_cast<uint8_t>(byte);
  }
  for (; x < count; x++) mask_bit_put(row, x, visible(x));
}

}  // namespace

void mask_from_colorkey32(const uint32_t* pixels, uint8_t* mask, int width, int height, int mask_modulo, uint32_t key,
                          int pixel_modulo, uint32_t compare_mask) {
  for (int y = 0; y < height; y++) {
    const uint32_t* p = row_at(pixels, pixel_modulo, y);
    // The key itself is not masked, so it must have no bits outside compare_mask. With a mask of
    // 0x00FFFFFF, a key of 0xFF00FF00 matches no pixel and the whole row comes out set.
    write_mask_row(row_at(mask, mask_modulo, y), width, [&](int x) { return (p[x] & compare_mask) != key; });
  }
}

void mask_from_colorkey16(const uint16_t* pixels, uint8_t* mask, int width, int height, int mask_modulo, uint16_t key,
                          int pixel_modulo) {
  for (int y = 0; y < height; y++) {
    const uint16_t* p = row_at(pixels, pixel_modulo, y);
    write_mask_row(row_at(mask, mask_modulo, y), width, [&](int x) { return p[x] != key; });
  }
}

void pix_replace_colors32(int width, int height, const uint32_t* pairs, uint32_t* pixels, int modulo,
                          uint32_t compare_mask) {
  if (!pairs || pairs[0] == 0xFFFFFFFFu) return;
  for (int y = 0; y < height; y++) {
    uint32_t* p = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint32_t v = p[x];
      // Order counts: with pairs 1 to 2 and 2 to 3, a pixel of 1 ends as 3, but with the pairs
      // reversed it ends as 2. For the same reason two opposite pairs do not exchange two colours.
      // The replacement is stored whole, including bits outside compare_mask.
      for (const uint32_t* pair = pairs; pair[0] != 0xFFFFFFFFu; pair += 2)
        if (pair[0] == (v & compare_mask)) v = pair[1];
      p[x] = v;
    }
  }
}

void pix_replace_colors16(int width, int height, const uint32_t* pairs, uint16_t* pixels, int modulo) {
  if (!pairs || pairs[0] == 0xFFFFFFFFu) return;
  for (int y = 0; y < height; y++) {
    uint16_t* p = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint16_t v = p[x];
      // The end test looks at all 32 bits although the match uses 16, so a from of 0x0000FFFF is
      // an ordinary pair that matches the pixel 0xFFFF.
      for (const uint32_t* pair = pairs; pair[0] != 0xFFFFFFFFu; pair += 2)
        if (static_cast<uint16_t>(pair[0]) == v) v = static_cast<uint16_t>(pair[1]);
      p[x] = v;
    }
  }
}

int grey_value(uint32_t red, uint32_t green, uint32_t blue, int black_white) {
  // Keep the order of the additions: rounding depends on it, and truncation can turn a tiny
  // difference into a whole grey step. Pure green 255 gives 149.685, hence 149, or 255 in black
  // and white; pure red gives 76, or 0.
  double v = 0.587 * green;
  v += 0.299 * red;
  v += 0.114 * blue;
  int g = static_cast<int>(v);  // 0 <= v < 256: truncation is the integer part
  if (black_white) return g <= 128 ? 0 : 255;
  return g;
}

void grey32(uint32_t* pixels, int width, int height, int format, int modulo, int black_white) {
  for (int y = 0; y < height; y++) {
    uint32_t* p = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint32_t n = pixel32_to_native(format, p[x]);
      uint32_t g = static_cast<uint32_t>(grey_value((n >> 16) & 255, (n >> 8) & 255, n & 255, black_white));
      // The alpha byte ends as 0 in codes 10 to 13, since the grey word carries none.
      p[x] = pixel32_from_native(format, g << 16 | g << 8 | g);
    }
  }
}

void grey16(uint16_t* pixels, int width, int height, int format, int modulo, int black_white) {
  for (int y = 0; y < height; y++) {
    uint16_t* p = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) {
      uint16_t n = pixel16_to_native(format, p[x]);
      uint32_t g = static_cast<uint32_t>(grey_value(rgb565_red8(n), rgb565_green8(n), rgb565_blue8(n), black_white));
      // White 0xFFFF widens to 248, 252, 248 and has grey 250, which packs to 31, 62, 31, or
      // 0xFFDF. In black and white it is 255 and stays 0xFFFF.
      p[x] = pixel16_from_native(format, static_cast<uint16_t>((g >> 3) << 11 | (g >> 2) << 5 | (g >> 3)));
    }
  }
}

void invert32(uint32_t* pixels, int width, int height, int modulo) {
  for (int y = 0; y < height; y++) {
    uint32_t* p = row_at(pixels, modulo, y);
    // Complementing a word complements each of its fields wherever they lie, so no format is
    // needed, and a second call restores the pixels. An alpha of 0 becomes 255.
    for (int x = 0; x < width; x++) p[x] = ~p[x];
  }
}

void invert16(uint16_t* pixels, int width, int height, int modulo) {
  for (int y = 0; y < height; y++) {
    uint16_t* p = row_at(pixels, modulo, y);
    for (int x = 0; x < width; x++) p[x] = static_cast<uint16_t>(~p[x]);
  }
}

void pix_invert_plane(uint8_t* bytes, int rows, int bytes_per_row) {
  // A negative size would turn into a huge count in the cast to size_t. Widening before the
  // multiplication also keeps large planes from overflowing int.
  if (rows <= 0 || bytes_per_row <= 0) return;
  size_t n = static_cast<size_t>(rows) * static_cast<size_t>(bytes_per_row);
  for (size_t i = 0; i < n; i++) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

void pix_convert32(const uint32_t* src, uint32_t* dst, int sx, int sy, int dx, int dy, int width, int height,
                   int src_modulo, int dst_modulo, int format) {
  // The width check protects the memmove, whose size would become enormous for a negative width.
  if (format < 10 || format > 13 || width <= 0) return;
  for (int y = 0; y < height; y++) {
    const uint32_t* s = pixel_at(src, src_modulo, sx, sy + y);
    uint32_t* d = pixel_at(dst, dst_modulo, dx, dy + y);
    if (format == PIXFMT_ARGB32) {
      // Within a row, source and destination may overlap; the rows themselves are still copied
      // from top to bottom.
      std::memmove(d, s, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int x = 0; x < width; x++) d[x] = pixel32_from_native(format, s[x]);
  }
}

void pix_convert32_to16(const uint32_t* src, uint16_t* dst, int sx, int sy, int dx, int dy, int width, int height,
                        int src_modulo, int dst_modulo, int format) {
  if (format < 0 || format > 7) return;
  for (int y = 0; y < height; y++) {
    const uint32_t* s = pixel_at(src, src_modulo, sx, sy + y);
    uint16_t* d = pixel_at(dst, dst_modulo, dx, dy + y);
    for (int x = 0; x < width; x++) {
      uint32_t w = s[x];
      // Alpha is ignored. 0xFFFF8040 packs to 0xFC08 for code 4 and ends as 0x7E08 for code 0.
      d[x] = pixel16_from_native(format, rgb565_pack((w >> 16) & 255, (w >> 8) & 255, w & 255));
    }
  }
}

void pix_to_argb(const void* src, uint32_t* dst, const PixelRect& r, int src_modulo, int bytes_per_pixel, int format) {
  if (format != PIXFMT_RGB565 && (format < 10 || format > 13)) return;
  if (r.width <= 0) return;
  const uint8_t* base = static_cast<const uint8_t*>(src);
  for (int y = 0; y < r.height; y++) {
    const uint8_t* row =
        base + (static_cast<ptrdiff_t>(r.y + y) * src_modulo + r.x) * static_cast<ptrdiff_t>(bytes_per_pixel);
    uint32_t* d = dst + static_cast<ptrdiff_t>(r.width) * y;
    if (format == PIXFMT_RGB565) {
      for (int x = 0; x < r.width; x++) {
        uint16_t p;
        std::memcpy(&p, row + 2 * x, 2);
        d[x] = rgb565_red8(p) << 16 | rgb565_green8(p) << 8 | rgb565_blue8(p);
      }
      continue;
    }
    if (format == PIXFMT_ARGB32) {
      std::memcpy(d, row, static_cast<size_t>(r.width) * 4);
      continue;
    }
    for (int x = 0; x < r.width; x++) {
      uint32_t w;
      std::memcpy(&w, row + 4 * x, 4);
      switch (format) {
        // Unlike pixel32_to_native, this keeps alpha: 0xBBGGRRAA reversed is 0xAARRGGBB. Code 13
        // keeps it too, turning 0x80102030 into 0x80302010, but code 12 shifts it out.
        case PIXFMT_BGRA32: w = __builtin_bswap32(w); break;
        case PIXFMT_RGBA32: w >>= 8; break;
        default: w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16); break;  // 13
      }
      d[x] = w;
    }
  }
}

void pix_extract_alpha(const uint32_t* argb, int width, int height, int src_modulo, uint8_t* plane, int plane_modulo) {
  for (int y = 0; y < height; y++) {
    const uint32_t* s = row_at(argb, src_modulo, y);
    uint8_t* d = row_at(plane, plane_modulo, y);
    // Words that pix_to_argb made from code 4 or 12 have a top byte of 0 and so give a plane of
    // zeros.
    for (int x = 0; x < width; x++) d[x] = static_cast<uint8_t>(s[x] >> 24);
  }
}
