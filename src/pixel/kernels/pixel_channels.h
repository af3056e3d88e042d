// 8-bit channels of one 16- or 32-bit pixel of any layout, for the kernels
// that compute per channel (effects, filters, gradients, transitions). A
// 32-bit pixel reads its colour bytes and is written with a 0 alpha byte; a
// 16-bit pixel reads its channels widened by shifting (31 -> 248) and is
// written with their top bits. The kernels are templates over the pixel word.
#pragma once

#include <cstdint>

#include "pixel/kernels/pixel_format.h"

struct Rgb8 {
  uint32_t r, g, b;
};

template <typename Word>
struct PixelChannels;

template <>
struct PixelChannels<uint32_t> {
  // 0x00RRGGBB of a word.
  // Code 10 is native already (its alpha byte is dropped).
  static uint32_t native(int format, uint32_t w) {
    return (format == PIXFMT_ARGB32 ? w : pixel32_to_native(format, w)) & 0xFFFFFF;
  }
  static uint32_t from_native(int format, uint32_t n) {
    return format == PIXFMT_ARGB32 ? n & 0xFFFFFF : pixel32_from_native(format, n & 0xFFFFFF);
  }
  static Rgb8 split(uint32_t n) { return {(n >> 16) & 255, (n >> 8) & 255, n & 255}; }
  static uint32_t join(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }
  static Rgb8 read(int format, uint32_t w) { return split(native(format, w)); }
  static uint32_t write(int format, uint32_t r, uint32_t g, uint32_t b) { return from_native(format, join(r, g, b)); }
};

template <>
struct PixelChannels<uint16_t> {
  // RGB565 of a word.
  static uint32_t native(int format, uint16_t w) { return format == PIXFMT_RGB565 ? w : pixel16_to_native(format, w); }
  static uint16_t from_native(int format, uint32_t n) {
    return format == PIXFMT_RGB565 ? static_cast<uint16_t>(n) : pixel16_from_native(format, static_cast<uint16_t>(n));
  }
  static Rgb8 split(uint32_t n) { return {rgb565_red8(n), rgb565_green8(n), rgb565_blue8(n)}; }
  static uint32_t join(uint32_t r, uint32_t g, uint32_t b) { return rgb565_pack(r, g, b); }
  static Rgb8 read(int format, uint16_t w) { return split(native(format, w)); }
  static uint16_t write(int format, uint32_t r, uint32_t g, uint32_t b) { return from_native(format, join(r, g, b)); }
};

// A double in 0..255 (NaN as 0), truncated: the clamp every channel formula
// ends with.
inline uint32_t channel_clamp(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint32_t>(v);
}

// Intensity of 8-bit channels, summed in double precision in this order.
inline double channel_intensity(uint32_t r, uint32_t g, uint32_t b) { return 0.587 * g + 0.299 * r + 0.114 * b; }
