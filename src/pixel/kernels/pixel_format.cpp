/*
 * Converts single pixels by way of the native form, so a layout needs one step in and one step out
 * rather than a routine for every pair of layouts. Reading a pixel rearranges it to native and
 * then splits it into channels; writing packs the channels and then rearranges. The number of a
 * 16-bit code is itself decoded: bit 0 puts blue in the high field, bit 1 swaps the two bytes and
 * bit 2 gives green six bits. No state is kept between calls.
 */
#include "pixel/kernels/pixel_format.h"

#include <cstring>

namespace {

inline uint16_t swap16(uint16_t w) { return static_cast<uint16_t>((w >> 8) | (w << 8)); }

// Copying through memcpy lets the pixel pointer have any alignment.
inline uint32_t load32(const void* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline uint16_t load16(const void* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}

}  // namespace

int pixel_format_bytes(int format) {
  if (format >= 0 && format <= 7) return 2;
  if (format == 8 || format == 9) return 3;
  if (format >= 10 && format <= 13) return 4;
  return 0;
}

uint32_t pixel32_to_native(int format, uint32_t w) {
  switch (format) {
    // Traced for 0x4080FF7F: the three terms give 0x40, 0x8000 and 0xFF0000, together 0xFF8040,
    // and the alpha 0x7F falls out.
    case PIXFMT_BGRA32: return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000);
    case PIXFMT_RGBA32: return w >> 8;
    case PIXFMT_ABGR32: return ((w >> 16) & 0xFF) | (w & 0xFF00) | ((w & 0xFF) << 16);
    default: return w;
  }
}

uint32_t pixel32_from_native(int format, uint32_t n) {
  switch (format) {
    case PIXFMT_BGRA32: return ((n & 0xFF) << 24) | ((n & 0xFF00) << 8) | ((n >> 8) & 0xFF00);
    case PIXFMT_RGBA32: return n << 8;
    case PIXFMT_ABGR32: return ((n >> 16) & 0xFF) | (n & 0xFF00) | ((n & 0xFF) << 16);
    default: return n;
  }
}

uint16_t pixel16_to_native(int format, uint16_t w) {
  if (format < 0 || format > 7 || format == PIXFMT_RGB565) return w;
  // The bytes must be in order before fields are cut out, and pixel16_from_native swaps last for
  // the same reason. With code 2, 0x007C becomes 0x7C00, so red is 31 and the result is 0xF800.
  if (format & 2) w = swap16(w);
  uint32_t hi, g6, lo;  // the field in the high bits, green widened to 6 bits, the low field
  if (format & 4) {     // 565 layouts
    hi = (w >> 11) & 31;
    g6 = (w >> 5) & 63;
  } else {
    hi = (w >> 10) & 31;
    // Doubling keeps the round trip exact: 31 becomes 62 here and 62 >> 1 is 31 again on the way
    // back. White 0x7FFF therefore turns into 0xFFDF, not 0xFFFF.
    g6 = ((w >> 5) & 31) << 1;
  }
  lo = w & 31;
  uint32_t r = hi, b = lo;
  if (format & 1) r = lo, b = hi;  // BGR layouts
  return static_cast<uint16_t>(r << 11 | g6 << 5 | b);
}

uint16_t pixel16_from_native(int format, uint16_t p) {
  if (format < 0 || format > 7 || format == PIXFMT_RGB565) return p;
  uint32_t r = (p >> 11) & 31, g6 = (p >> 5) & 63, b = p & 31;
  uint32_t hi = r, lo = b;
  if (format & 1) hi = b, lo = r;
  uint16_t w = (format & 4) ? static_cast<uint16_t>(hi << 11 | g6 << 5 | lo)
                            : static_cast<uint16_t>(hi << 10 | (g6 >> 1) << 5 | lo);
  return (format & 2) ? swap16(w) : w;
}

void pixel_read_rgb(const void* pixel, int format, uint8_t* red, uint8_t* green, uint8_t* blue) {
  if (format >= 0 && format <= 7) {
    uint16_t p = pixel16_to_native(format, load16(pixel));
    *red = static_cast<uint8_t>(rgb565_red8(p));
    *green = static_cast<uint8_t>(rgb565_green8(p));
    *blue = static_cast<uint8_t>(rgb565_blue8(p));
    return;
  }
  uint32_t w = load32(pixel);
  if (format >= 11 && format <= 13) w = pixel32_to_native(format, w);
  *red = static_cast<uint8_t>(w >> 16);
  *green = static_cast<uint8_t>(w >> 8);
  *blue = static_cast<uint8_t>(w);
}

void pixel_write_rgb(void* pixel, int format, uint8_t red, uint8_t green, uint8_t blue) {
  // The store below is four bytes wide and would run over into the pixel after a 3-byte one.
  if (format == PIXFMT_RGB24 || format == PIXFMT_BGR24) return;
  if (format >= 0 && format <= 7) {
    uint16_t w = pixel16_from_native(format, rgb565_pack(red, green, blue));
    std::memcpy(pixel, &w, 2);
    return;
  }
  uint32_t w = pixel32_from_native(format, uint32_t(red) << 16 | uint32_t(green) << 8 | blue);
  std::memcpy(pixel, &w, 4);
}

uint32_t argb_to_pixel(uint32_t c, int format, int with_alpha) {
  uint32_t a = (c >> 24) & 255, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  if (format >= 0 && format <= 7) return pixel16_from_native(format, rgb565_pack(r, g, b));
  if (!with_alpha) a = 0;
  // The 32-bit words are assembled here because pixel32_from_native leaves no alpha in codes 11 to
  // 13. With alpha, 0x80FF8040 becomes 0x4080FF80 for code 11.
  switch (format) {
    case PIXFMT_RGB24: return r << 16 | g << 8 | b;
    case PIXFMT_BGR24: return b << 16 | g << 8 | r;
    case PIXFMT_ARGB32: return a << 24 | r << 16 | g << 8 | b;
    case PIXFMT_BGRA32: return b << 24 | g << 16 | r << 8 | a;
    case PIXFMT_RGBA32: return r << 24 | g << 16 | b << 8 | a;
    case PIXFMT_ABGR32: return a << 24 | b << 16 | g << 8 | r;
    default: return 0;
  }
}

uint32_t pixel_to_argb(uint32_t p, int format, int with_alpha) {
  if (format >= 0 && format <= 7) {
    uint16_t n = pixel16_to_native(format, static_cast<uint16_t>(p));
    return rgb565_red8(n) << 16 | rgb565_green8(n) << 8 | rgb565_blue8(n);
  }
  uint32_t a;
  switch (format) {
    case PIXFMT_ARGB32: a = p >> 24; break;
    case PIXFMT_BGRA32:
    case PIXFMT_RGBA32: a = p & 255; break;
    case PIXFMT_ABGR32: a = p >> 24; break;
    default: return 0;
  }
  // The mask matters for code 10, whose word comes back with its alpha still in place; without it
  // the alpha would show even when with_alpha is 0.
  uint32_t rgb = pixel32_to_native(format, p) & 0xFFFFFF;
  return with_alpha ? (a << 24 | rgb) : rgb;
}
