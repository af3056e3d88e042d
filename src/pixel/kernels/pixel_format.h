// Pixel layouts of colour bitmaps and the single-pixel conversions between
// them. 16- and 32-bit pixels are words in host byte order. Kernels work on
// "native" pixels: RGB565 for the 2-byte formats, 0x00RRGGBB for the 4-byte
// ones; converting to native and back is skipped for codes 4 and 10.
#pragma once

#include <cstdint>

enum PixelFormat : int {
  PIXFMT_RGB555 = 0,     // red 14-10, green 9-5, blue 4-0, bit 15 written 0
  PIXFMT_BGR555 = 1,     // blue 14-10, green 9-5, red 4-0
  PIXFMT_RGB555_SWAPPED = 2,
  PIXFMT_BGR555_SWAPPED = 3,
  PIXFMT_RGB565 = 4,     // red 15-11, green 10-5, blue 4-0: native 16-bit
  PIXFMT_BGR565 = 5,
  PIXFMT_RGB565_SWAPPED = 6,
  PIXFMT_BGR565_SWAPPED = 7,
  PIXFMT_RGB24 = 8,      // bytes red, green, blue
  PIXFMT_BGR24 = 9,      // bytes blue, green, red
  PIXFMT_ARGB32 = 10,    // word 0xAARRGGBB: native 32-bit
  PIXFMT_BGRA32 = 11,    // word 0xBBGGRRAA
  PIXFMT_RGBA32 = 12,    // word 0xRRGGBBAA
  PIXFMT_ABGR32 = 13,    // word 0xAABBGGRR
  PIXFMT_ALPHA8 = 14,    // only in a BitmapLock: an 8-bit alpha plane
  PIXFMT_MASK1 = 15,     // only in a BitmapLock: a 1-bit mask
};

// 2, 3 or 4 bytes per pixel for codes 0-13; 0 for any other code.
int pixel_format_bytes(int format);

// ---- 32-bit ----------------------------------------------------------------------
// To 0x00RRGGBB: 11, 12 and 13 rearranged (alpha dropped); code 10 and any
// other code return the word unchanged, alpha included.
uint32_t pixel32_to_native(int format, uint32_t word);
// From 0x..RRGGBB: 11 -> 0xBBGGRR00, 12 -> word << 8, 13 -> 0x00BBGGRR; any
// other code returns the word unchanged.
uint32_t pixel32_from_native(int format, uint32_t native);

// ---- 16-bit ----------------------------------------------------------------------
// Pure rearrangements to and from RGB565. Toward a 555 code the lowest bit of
// green is dropped; from one, green's five bits get a 0 below. Code 4 and any
// code outside 0-7 pass the word unchanged.
uint16_t pixel16_to_native(int format, uint16_t word);
uint16_t pixel16_from_native(int format, uint16_t rgb565);

// 8-bit channels of a native RGB565 word, widened by shifting (31 -> 248,
// 63 -> 252), and the packing back (low bits dropped).
inline uint32_t rgb565_red8(uint32_t p) { return (p >> 8) & 0xF8; }
inline uint32_t rgb565_green8(uint32_t p) { return (p >> 3) & 0xFC; }
inline uint32_t rgb565_blue8(uint32_t p) { return (p << 3) & 0xF8; }
inline uint16_t rgb565_pack(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The mix of two 8-bit channels: a + floor(w * (b - a) / 256), w in 0..255
// (w = 255 does not quite reach b). Written as one non-negative sum so that
// it needs no signed shift: 256a + w(b - a) = a(256 - w) + wb >= 0.
inline uint32_t channel_mix(uint32_t a, uint32_t b, uint32_t w) { return (a * (256 - w) + b * w) >> 8; }

// Mix of two native 0x00RRGGBB words (result alpha 0) and of two RGB565 words.
inline uint32_t native32_mix(uint32_t a, uint32_t b, uint32_t w) {
  return channel_mix((a >> 16) & 255, (b >> 16) & 255, w) << 16 | channel_mix((a >> 8) & 255, (b >> 8) & 255, w) << 8 |
         channel_mix(a & 255, b & 255, w);
}
inline uint16_t native16_mix(uint32_t a, uint32_t b, uint32_t w) {
  return rgb565_pack(channel_mix(rgb565_red8(a), rgb565_red8(b), w), channel_mix(rgb565_green8(a), rgb565_green8(b), w),
                     channel_mix(rgb565_blue8(a), rgb565_blue8(b), w));
}

// ---- One pixel in memory -----------------------------------------------------------
// Reads a pixel of a 16- or 32-bit format as 8-bit channels (5-bit fields
// << 3, 6-bit fields << 2). Codes other than 0-7 and 11-13 read as code 10.
void pixel_read_rgb(const void* pixel, int format, uint8_t* red, uint8_t* green, uint8_t* blue);
// Writes the top 5 or 6 bits of each channel; 0 in the alpha byte of 32-bit
// formats; nothing for codes 8 and 9.
void pixel_write_rgb(void* pixel, int format, uint8_t red, uint8_t green, uint8_t blue);

// ---- ARGB colours ------------------------------------------------------------------
// A 0xAARRGGBB colour as a pixel of the format: each component truncated to
// the format's bits; the alpha byte kept only for formats 10-13 and only with
// with_alpha; 8 and 9 give 0xRRGGBB and 0xBBGGRR; unknown codes give 0.
uint32_t argb_to_pixel(uint32_t colour, int format, int with_alpha);
// A pixel back to 0xRRGGBB, each component widened by shifting (low bits 0);
// the alpha byte only for formats 10-13 and only with with_alpha; formats 8, 9
// and unknown codes give 0.
uint32_t pixel_to_argb(uint32_t pixel, int format, int with_alpha);
